#pragma once
// TSonomerge: the mixer as one object, as a program's window owns it.

#include <cstdint>

#include "sonomerge/entries.h"

namespace sonomerge {

class TSonomerge {
public:
    TSonomerge();  // creates the session; raises when it cannot
    ~TSonomerge();  // closes the channels, releases the device, ends the session
    TSonomerge(const TSonomerge&) = delete;
    TSonomerge& operator=(const TSonomerge&) = delete;

    bool Activated() const { return activated_; }
    void SetActivated(bool value);
    // Bit i set: channel i opened through this property.
    uint8_t Channels() const { return channels_; }
    void SetChannels(uint8_t value);

    MixWave* OpenWave(const char* fileName);
    void FreeWave(MixWave* wave);
    void Play(int32_t channel, MixWave* wave, platform::HWND notifyWindow, uint32_t flags, uint16_t loops);

    hMixSession Session() const { return session_; }

private:
    MixPlayParams params_;
    hMixSession session_ = nullptr;
    bool activated_ = false;
    uint8_t channels_ = 0;
};

}  // namespace sonomerge
