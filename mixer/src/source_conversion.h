#pragma once
// Brings the samples of a wave loaded by a Mixer into the session's output format (8-bit
// unsigned or 16-bit signed, mono or stereo), once, at load time. By default the rate is changed
// at the exact ratio by libsoxr's band-limited filter; with the classic rule by whole
// factors. The buffer is handed over as to ConvertWave: the result is the input itself when
// nothing is to change, else a new buffer, the input freed; a failure frees the input too.

#include <cstdint>

#include "load_rules.h"
#include "source_format.h"
#include "sonomerge/platform/wave_format.h"

namespace sonomerge {

// libsoxr's recipes (its own numbers): 28, 20 and 16 bits of precision. The loader's is High:
// see docs/mixer.md.
enum class ResamplingQuality { VeryHigh = 6, High = 4, Medium = 2 };
constexpr ResamplingQuality LoaderQuality = ResamplingQuality::High;

// The lowest rate resampled at the exact ratio. The filter's work grows with the frames it
// writes, and below this a small file would be raised to hours of output: a 1 MiB wave at
// 188 Hz becomes 93 minutes at 48 kHz. Whole factors (the classic rule) only copy, and keep
// every rate.
constexpr uint32_t MinimumResampledRate = 1000;

// The frames of the exact ratio: frames × outputRate / inputRate, rounded to the nearest.
int64_t ExactFrames(int64_t frames, uint32_t inputRate, uint32_t outputRate);

// The byte count that ConvertSource gives byteCount bytes of input, worked out without converting.
int64_t ConvertedSourceLength(const platform::WaveFormat& output, const SourceFormat& source, const LoadRules& rules,
                              int32_t byteCount);

uint8_t* ConvertSource(const platform::WaveFormat& output, const SourceFormat& source, const LoadRules& rules,
                       uint8_t* buffer, int32_t& byteCount, ResamplingQuality quality = LoaderQuality);

}  // namespace sonomerge
