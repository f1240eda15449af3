#pragma once
// What a waveform output driver provides behind the waveOut* calls: its device list and
// the streams it opens. One driver is active at a time.

#include <chrono>
#include <memory>
#include <string>

#include "platform/clock_source.h"
#include "platform/pull_stream.h"
#include "platform/wave_out.h"

namespace sonomerge::platform {

class WaveDriver {
public:
    virtual ~WaveDriver() = default;
    virtual uint32_t deviceCount() = 0;
    // deviceId is already checked: 0..deviceCount()-1 or WAVE_MAPPER.
    virtual WaveOutCaps capabilities(int deviceId) = 0;
    // The name by which other audio code of this process opens the same output (SDL's name
    // of it); empty for the desktop's default output.
    virtual std::string outputName(int /*deviceId*/) { return {}; }
    // The millisecond clock that goes with the driver's streams: the system's, or simulated time.
    virtual uint32_t milliseconds() { return systemMilliseconds(); }
    // Opens a stream on a checked device id in a format that passed the query; bufferTime is
    // how long the device's own buffer lasts, for a driver that has one.
    virtual MMRESULT open(int deviceId, const WaveFormat& format, HWND callback, std::chrono::milliseconds bufferTime,
                          std::unique_ptr<WaveOutDevice>& stream) = 0;
    // Opens a pull stream on a checked device id: the device calls source for every buffer of
    // bufferTime (in frames, as the driver rounds it) until the stream is destroyed. The codes
    // are open's; MMSYSERR_NOTSUPPORTED from a driver that has no pull streams.
    virtual MMRESULT openPull(int /*deviceId*/, const WaveFormat& /*format*/, PullSource& /*source*/,
                              std::chrono::milliseconds /*bufferTime*/, std::unique_ptr<PullStream>& /*stream*/) {
        return MMSYSERR_NOTSUPPORTED;
    }
};

// The SDL driver unless the offline driver is installed.
WaveDriver& activeWaveDriver();
void setActiveWaveDriver(WaveDriver* driver);  // null: back to the SDL driver

// Copies a product name into the caps, cut to 31 bytes without splitting a UTF-8 character.
void setProductName(WaveOutCaps& caps, const char* name);

}  // namespace sonomerge::platform
