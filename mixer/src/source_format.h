#pragma once
// What the "fmt " chunk of a wave loaded by a Mixer says about its samples: PCM of 8 to 32 bits
// or 32-bit IEEE float, plainly or as WAVE_FORMAT_EXTENSIBLE, mono or stereo.

#include <cstddef>
#include <cstdint>
#include <span>

#include "sonomerge/platform/wave_format.h"

namespace sonomerge {

constexpr uint16_t WaveFormatIeeeFloat = 3;
constexpr uint16_t WaveFormatExtensible = 0xFFFE;
// The format record, its extension size, and the 22 bytes of a WAVE_FORMAT_EXTENSIBLE extension.
constexpr size_t ExtensibleRecordBytes = 40;

enum class SampleEncoding { Unsigned8, Signed16, Signed24, Signed32, Float32 };

struct SourceFormat {
    SampleEncoding encoding = SampleEncoding::Unsigned8;
    uint16_t channels = 1;
    uint32_t rate = 11025;

    uint32_t SampleBytes() const;
    uint32_t FrameBytes() const { return SampleBytes() * channels; }
};

// The source format of a record (its first 16 bytes already decoded) and, for
// WAVE_FORMAT_EXTENSIBLE, the 24 bytes after them. Raises Errc::UnsupportedFormat naming what
// it found for an encoding, width or channel count it cannot read, and Errc::BadWave for an
// extension that contradicts itself.
SourceFormat DescribeSource(const platform::WaveFormat& record, std::span<const uint8_t> extension);

// The encoding the session's output samples have: unsigned 8-bit or signed 16-bit.
SampleEncoding OutputEncoding(const platform::WaveFormat& output);

}  // namespace sonomerge
