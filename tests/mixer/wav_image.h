#pragma once
// PCM WAV images for the mixer's tests.

#include <cstdint>
#include <vector>

#include "tests/platform/riff_builder.h"

namespace testing_support {

struct PcmFormat {
    uint16_t channels = 1;
    uint32_t rate = 11025;
    uint16_t bits = 8;
    uint16_t tag = 1;
};

inline Bytes FormatRecord(const PcmFormat& format) {
    Bytes bytes;
    const uint16_t align = uint16_t(format.channels * format.bits / 8);
    Append16(bytes, format.tag);
    Append16(bytes, format.channels);
    Append32(bytes, format.rate);
    Append32(bytes, format.rate * align);
    Append16(bytes, align);
    Append16(bytes, format.bits);
    return bytes;
}

inline Bytes WavImage(const PcmFormat& format, const Bytes& samples) {
    return Riff("WAVE", {Chunk("fmt ", FormatRecord(format)), Chunk("data", samples)});
}

// Distinct 8-bit sample bytes, none of them silence, so that every misplaced byte shows.
inline Bytes Pattern(size_t length, uint8_t seed = 1) {
    Bytes bytes(length);
    for (size_t i = 0; i < length; ++i) {
        uint8_t value = uint8_t(seed + i * 7 + i / 256);
        bytes[i] = value == 128 ? 129 : value;
    }
    return bytes;
}

inline Bytes Constant(size_t length, uint8_t value) { return Bytes(length, value); }

}  // namespace testing_support
