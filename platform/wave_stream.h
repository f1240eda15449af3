#pragma once
// One open waveform output stream; the driver behind it decides when bytes are played.

#include "platform/wave_out.h"

namespace sonomerge::platform {

struct WaveOutDevice {
    explicit WaveOutDevice(HWND callback) : callback_(callback) {}
    virtual ~WaveOutDevice() = default;
    WaveOutDevice(const WaveOutDevice&) = delete;
    WaveOutDevice& operator=(const WaveOutDevice&) = delete;

    // The header is prepared, not queued, and already flagged WHDR_INQUEUE.
    virtual MMRESULT write(WaveHeader* header) = 0;
    virtual void pause() = 0;
    virtual void restart() = 0;
    // Every held block comes back done and the byte count starts again at 0.
    virtual void reset() = 0;
    virtual uint32_t position() = 0;

protected:
    // Marks a block finished (lost: unplayed, its device gone) and tells the callback window;
    // safe on the audio thread.
    void announceDone(WaveHeader* header, bool lost = false);

private:
    HWND callback_;
};

}  // namespace sonomerge::platform
