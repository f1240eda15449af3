#pragma once
// TSonomerge: the mixer as one object, as a program's window owns it.

#include <cstdint>

#include "sonomerge/entries.h"
#include "sonomerge/export.h"

namespace sonomerge {

class SONOMERGE_API TSonomerge {
public:
    // Creates the process's session (SonomergeInitDefault); raises what that raises, or
    // "Initialization failed (SonomergeInit)". Neither takes the device nor opens a channel.
    TSonomerge();
    ~TSonomerge();  // closes the channels, releases the device, ends the session
    TSonomerge(const TSonomerge&) = delete;
    TSonomerge& operator=(const TSonomerge&) = delete;

    // True while the component holds the output device; setting it takes or releases the
    // device (SonomergeActivate) and raises what that raises, the value then staying as it was.
    bool Activated() const { return activated_; }
    void SetActivated(bool value);
    // Bit i set: channel i opened through this property. Setting it opens the channels whose
    // bits are new and closes those whose bits are gone (255: all open, 0: all closed).
    uint8_t Channels() const { return channels_; }
    void SetChannels(uint8_t value);

    // SonomergeOpenWave of a file; the wave is the caller's until FreeWave.
    MixWave* OpenWave(const char* fileName);
    // SonomergeFreeWave: drops the wave's queued plays and frees it.
    void FreeWave(MixWave* wave);
    // SonomergePlay of the wave on the channel (Play* flags, loops after the first pass);
    // notifyWindow, when not null, gets MM_WOM_DONE once the play has been heard to its end.
    void Play(int32_t channel, MixWave* wave, platform::HWND notifyWindow, uint32_t flags, uint16_t loops);

    hMixSession Session() const { return session_; }

private:
    MixPlayParams params_;
    hMixSession session_ = nullptr;
    bool activated_ = false;
    uint8_t channels_ = 0;
};

}  // namespace sonomerge
