#pragma once
// A smooth test tone and the largest step of a waveform, by which a click is told from the
// content's own movement.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <numbers>
#include <ostream>
#include <string>
#include <vector>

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

inline constexpr SampleFormat EveryFormat[] = {{8, false}, {8, true}, {16, false}, {16, true}};

// A change (named, and marked when it needs stereo) in one format.
template <class Change>
struct FormatCase {
    SampleFormat format;
    const Change* change;
};
template <class Change>
std::ostream& operator<<(std::ostream& out, const FormatCase<Change>& c) {
    return out << c.change->name;
}
// "Name_16BitStereo", for the case's test name.
template <class Change>
std::string NameOf(const FormatCase<Change>& c) {
    return std::string(c.change->name) + "_" + std::to_string(c.format.bits) + "Bit" +
           (c.format.stereo ? "Stereo" : "Mono");
}

// Every change in every format, those that need stereo in stereo only.
template <class Change, size_t N>
std::vector<FormatCase<Change>> InEveryFormat(const Change (&changes)[N]) {
    std::vector<FormatCase<Change>> cases;
    for (const SampleFormat& format : EveryFormat)
        for (const Change& change : changes)
            if (format.stereo || !change.needsStereo) cases.push_back({format, &change});
    return cases;
}

}  // namespace testing_support
