#pragma once
// A smooth test tone and the largest step of a waveform, by which a click is told from the
// content's own movement.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <numbers>

#include "tests/support/wav_builder.h"

namespace testing_support {

struct SampleFormat {
    int bits;  // 8 (unsigned) or 16 (signed, native order)
    bool stereo;
    size_t FrameBytes() const { return size_t(bits / 8 * (stereo ? 2 : 1)); }
};

// A cosine of 50 frames a period, at 0.7 of full scale, the same on both sides: whole periods, so
// that it loops seamlessly, and starting at its peak, so that a play that starts on it at once
// steps from silence.
inline Bytes Cosine(const SampleFormat& format, int periods) {
    constexpr int Period = 50;
    Bytes bytes;
    for (int frame = 0; frame < Period * periods; ++frame) {
        const double value = 0.7 * std::cos(2 * std::numbers::pi * frame / Period);
        for (int side = 0; side < (format.stereo ? 2 : 1); ++side) {
            if (format.bits == 8) {
                bytes.push_back(uint8_t(std::lround(128 + 127 * value)));
            } else {
                const auto word = uint16_t(int16_t(std::lround(32767 * value)));
                bytes.push_back(uint8_t(word));
                bytes.push_back(uint8_t(word >> 8));
            }
        }
    }
    return bytes;
}

// The largest difference between two samples in a row on one side, in the samples' own steps.
inline int LargestStep(const SampleFormat& format, const Bytes& bytes) {
    const size_t sampleBytes = size_t(format.bits / 8), channels = format.stereo ? 2 : 1;
    const auto sample = [&](size_t i) {
        if (format.bits == 8) return int(bytes[i]);
        int16_t word;
        std::memcpy(&word, &bytes[i * 2], 2);
        return int(word);
    };
    const size_t samples = bytes.size() / sampleBytes;
    int largest = 0;
    for (size_t i = channels; i < samples; ++i) largest = std::max(largest, std::abs(sample(i) - sample(i - channels)));
    return largest;
}

}  // namespace testing_support
