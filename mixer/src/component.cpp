/*
 * Wraps the classic entries in an object that holds the process's one classic session from
 * construction to destruction. It remembers the activation and channel mask last applied, so that
 * a setter reaches the engine only on a change.
 */
#include "sonomerge/component.h"

#include <cstdio>

namespace sonomerge {

TSonomerge::TSonomerge() {
    session_ = SonomergeInitDefault();
    if (!session_) throw Error(Errc::Platform, "Initialization failed (SonomergeInit)");
    params_.size = 24;
    params_.session = session_;
}

TSonomerge::~TSonomerge() {
    // An exception leaving a destructor would end the process, so an engine error is printed
    // instead.
    try {
        SetChannels(0);
        SetActivated(false);
        if (session_) SonomergeEndSession(session_);
    } catch (const ESonomergeError& error) {
        std::fprintf(stderr, "sonomerge: %s\n", error.what());
    }
}

void TSonomerge::SetActivated(bool value) {
    if (value == activated_) return;
    SonomergeActivate(session_, value);
    // Set only after the call returns, so a failed change can be tried again.
    activated_ = value;
}

void TSonomerge::SetChannels(uint8_t value) {
    if (value == channels_) return;
    if (value == 0xFF) {
        SonomergeOpenChannel(session_, 0, ChannelAll);
    } else if (value == 0) {
        SonomergeCloseChannel(session_, 0, ChannelAll);
    } else {
        // Bit n stands for channel n: going from 0x03 to 0x06 gives 0x05, which closes channel 0,
        // opens channel 2 and leaves channel 1 alone.
        const unsigned changed = unsigned(value ^ channels_);
        for (int channel = 0; channel < ChannelCountMax; ++channel) {
            const unsigned bit = 1u << channel;
            if (!(changed & bit)) continue;
            if (value & bit)
                SonomergeOpenChannel(session_, channel, ChannelSingle);
            else
                SonomergeCloseChannel(session_, channel, 0);
        }
    }
    channels_ = value;
}

MixWave* TSonomerge::OpenWave(const char* fileName) {
    return SonomergeOpenWave(session_, fileName, nullptr, OpenFromFile);
}

void TSonomerge::FreeWave(MixWave* wave) { SonomergeFreeWave(session_, wave); }

void TSonomerge::Play(int32_t channel, MixWave* wave, platform::HWND notifyWindow, uint32_t flags, uint16_t loops) {
    params_.channel = channel;
    params_.wave = wave;
    params_.flags = flags;
    params_.notifyWindow = notifyWindow;
    params_.loops = loops;
    // Writes the channel chosen back into params_, even when it throws.
    SonomergePlay(&params_);
}

}  // namespace sonomerge
