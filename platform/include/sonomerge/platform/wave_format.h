#pragma once
// The PCM format record, the header of one buffer handed to the device, and the message
// that announces a finished buffer or a finished play.

#include <atomic>
#include <cstdint>

namespace sonomerge::platform {

constexpr uint16_t WAVE_FORMAT_PCM = 1;
constexpr uint32_t MM_WOM_DONE = 0x3BD;  // posted to the callback window for each finished block

struct WaveFormat {
    uint16_t formatTag = WAVE_FORMAT_PCM;
    uint16_t channels = 1;
    uint32_t samplesPerSec = 11025;
    uint32_t avgBytesPerSec = 11025;
    uint16_t blockAlign = 1;
    uint16_t bitsPerSample = 8;
};

// PCM with the given channels, rate and sample size: unsigned 8-bit or signed 16-bit samples.
constexpr WaveFormat PcmFormat(uint16_t channels, uint32_t samplesPerSec, uint16_t bitsPerSample) {
    const auto frameBytes = uint16_t(channels * (bitsPerSample / 8));
    return {WAVE_FORMAT_PCM, channels, samplesPerSec, samplesPerSec * frameBytes, frameBytes, bitsPerSample};
}

// 8-bit PCM with the given channels and rate, the classic entries' only kind of stream.
constexpr WaveFormat Pcm8Format(uint16_t channels, uint32_t samplesPerSec) {
    return PcmFormat(channels, samplesPerSec, 8);
}

// The byte that fills silence: 128 for unsigned 8-bit samples, 0 for signed 16-bit ones.
constexpr uint8_t SilenceByteOf(const WaveFormat& format) { return format.bitsPerSample == 8 ? 128 : 0; }

constexpr uint32_t WHDR_DONE = 0x01;
constexpr uint32_t WHDR_PREPARED = 0x02;
constexpr uint32_t WHDR_INQUEUE = 0x10;
// Set with WHDR_DONE on a block handed back unplayed because its device went away.
constexpr uint32_t WHDR_LOST = 0x1000;

// One buffer handed to the device. The device thread sets WHDR_DONE, so flags is atomic.
struct WaveHeader {
    uint8_t* data = nullptr;
    uint32_t bufferLength = 0;
    std::atomic<uint32_t> flags{0};
    uint32_t loops = 0;
    WaveHeader* nextQueued = nullptr;  // the driver's own link while the header is queued
};

}  // namespace sonomerge::platform
