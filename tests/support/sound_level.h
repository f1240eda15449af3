#pragma once
// Loudness of recorded or rendered sound, in dB relative to full scale, over its sounding
// part: from its first to its last sample that is not silence.

#include <cstdint>
#include <vector>

namespace pomlette::test {

struct SoundLevel {
    double rmsDbfs = -1e9;   // root mean square
    double peakDbfs = -1e9;  // largest sample
};

// Unsigned 8-bit samples, silence 128.
SoundLevel LevelOfU8(const std::vector<uint8_t>& samples);
// Signed 16-bit little-endian samples, silence 0; the channels of a frame count alike.
SoundLevel LevelOfS16(const std::vector<uint8_t>& bytes);

}  // namespace pomlette::test
