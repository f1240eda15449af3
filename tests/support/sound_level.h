#pragma once
// Loudness of recorded or rendered sound, in dB relative to full scale, over its sounding
// part: from its first to its last sample that is not silence.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace testing_support {

struct SoundLevel {
    double rmsDbfs = -1e9;   // root mean square
    double peakDbfs = -1e9;  // largest sample
};

// Samples as fractions of full scale; sounding are those louder than quietest.
SoundLevel LevelOf(const std::vector<double>& samples, double quietest = 0.0);
// 16-bit signed and 32-bit float little-endian samples, as fractions of full scale.
std::vector<double> SamplesOfS16(const std::vector<uint8_t>& bytes);
std::vector<double> SamplesOfF32(const std::vector<uint8_t>& bytes);
// The most samples in a row that hold one audible value: a sound server's fill of a stream that
// ran dry, a pop, rather than sound.
size_t LongestSteadyRun(const std::vector<double>& samples);

// Unsigned 8-bit samples as fractions of full scale, silence 128 being 0.
std::vector<double> SamplesOfU8(const std::vector<uint8_t>& bytes);
// The samples without their runs of at least `shortest` samples of exact silence: what a sound
// server fills a late stream with, and the pauses of a sound, left out of either alike.
std::vector<double> WithoutSilentRuns(const std::vector<double>& samples, size_t shortest);

// Unsigned 8-bit samples, silence 128.
SoundLevel LevelOfU8(const std::vector<uint8_t>& samples);
// Signed 16-bit little-endian samples, silence 0; the channels of a frame count alike.
SoundLevel LevelOfS16(const std::vector<uint8_t>& bytes);

}  // namespace testing_support
