#pragma once
// The samples of a sound as a Mixer has decoded them, before they are converted to its output
// format: interleaved, mono or stereo, in one of these encodings (integers little-endian, floats
// in the machine's order).

#include <cstdint>

#include "sonomerge/platform/wave_format.h"

namespace sonomerge {

enum class SampleEncoding { Unsigned8, Signed16, Signed24, Signed32, Float32, Float64 };

struct SourceFormat {
    SampleEncoding encoding = SampleEncoding::Unsigned8;
    uint16_t channels = 1;
    uint32_t rate = 11025;

    uint32_t SampleBytes() const;
    uint32_t FrameBytes() const { return SampleBytes() * channels; }
};

// The encoding the session's output samples have: unsigned 8-bit or signed 16-bit.
SampleEncoding OutputEncoding(const platform::WaveFormat& output);

}  // namespace sonomerge
