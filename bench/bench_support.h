#pragma once
// What several benchmarks need: reproducible noise and PCM WAV images to load.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace bench {

using Bytes = std::vector<uint8_t>;

// Bytes that look like loud noise, the same for the same seed.
Bytes NoiseBytes(size_t count, uint32_t seed);

struct PcmFormat {
    uint16_t channels;
    uint32_t rate;
    uint16_t bits;
};

// One second of noise in format.
Bytes SamplesOfOneSecond(const PcmFormat& format, uint32_t seed);
// A whole RIFF WAVE image of these samples.
Bytes WaveImage(const PcmFormat& format, const Bytes& samples);

}  // namespace bench
