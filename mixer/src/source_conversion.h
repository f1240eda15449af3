#pragma once
// Brings the samples of a wave loaded by a Mixer into the session's output format (8-bit
// unsigned or 16-bit signed, mono or stereo), once, at load time. By default the rate is changed
// at the exact ratio by libsoxr's band-limited filter; with the classic rule by whole
// factors. The buffer is handed over as to ConvertWave: the result is the input itself when
// nothing is to change, else a new buffer, the input freed; a failure frees the input too.

#include <cstdint>
#include <memory>

#include "load_rules.h"
#include "source_format.h"
#include "sonomerge/platform/wave_format.h"

// libsoxr's converter (soxr.h).
struct soxr;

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

// The shape of one conversion: the samples are filtered in as few channels as the two ends allow
// (stereo mixed down before, mono doubled after).
struct ConversionShape {
    SourceFormat source;
    SampleEncoding encoding;  // of the output
    uint16_t channels;        // filtered and quantised
    bool doubled;             // each quantised sample written as left and right
    int64_t outputFrameBytes;

    ConversionShape(const SourceFormat& from, const platform::WaveFormat& output)
        : source(from), encoding(OutputEncoding(output)), channels(output.channels == 1 ? 1 : from.channels),
          doubled(output.channels == 2 && from.channels == 1),
          outputFrameBytes(int64_t(output.channels) * (output.bitsPerSample / 8)) {}

    bool ToMono() const { return channels == 1; }
};

// A libsoxr converter of floats, interleaved; raises Errc::UnsupportedFormat when libsoxr cannot
// be had.
struct SoxrDelete {
    void operator()(::soxr* state) const;
};
using Resampler = std::unique_ptr<::soxr, SoxrDelete>;
Resampler MakeResampler(uint32_t inputRate, uint32_t outputRate, unsigned channels, ResamplingQuality quality);

// Raises Errc::UnsupportedFormat, saying why, for rates a Mixer does not resample between: from
// below MinimumResampledRate, or more than 256 times apart.
void CheckResampledRates(uint32_t inputRate, uint32_t outputRate);

// The frames of the exact ratio: frames × outputRate / inputRate, rounded to the nearest.
int64_t ExactFrames(int64_t frames, uint32_t inputRate, uint32_t outputRate);

// The byte count that ConvertSource gives byteCount bytes of input, worked out without converting.
int64_t ConvertedSourceLength(const platform::WaveFormat& output, const SourceFormat& source, const LoadRules& rules,
                              int32_t byteCount);

uint8_t* ConvertSource(const platform::WaveFormat& output, const SourceFormat& source, const LoadRules& rules,
                       uint8_t* buffer, int32_t& byteCount, ResamplingQuality quality = LoaderQuality);

}  // namespace sonomerge
