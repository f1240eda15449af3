#include "source_conversion.h"

#include <soxr.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "conversion.h"
#include "sample_coding.h"
#include "platform/on_demand_library.h"
#include "sonomerge/error.h"

// A libsoxr function, from libsoxr opened at the first wave resampled.
#define SONOMERGE_SOXR(name) SONOMERGE_ON_DEMAND(::sonomerge::platform::soxrLibrary(), name)

namespace sonomerge {
namespace {

static_assert(int(ResamplingQuality::VeryHigh) == SOXR_VHQ);
static_assert(int(ResamplingQuality::High) == SOXR_HQ);
static_assert(int(ResamplingQuality::Medium) == SOXR_MQ);

// Frames decoded, filtered and written at a time: the wave is never held as floats whole.
constexpr int64_t PieceFrames = 4096;

bool IsOutputFormat(const platform::WaveFormat& output, const SourceFormat& source) {
    return source.channels == output.channels && source.rate == output.samplesPerSec &&
           source.encoding == OutputEncoding(output);
}

// PCM of 8 or 16 bits: what the classic chain converts, by its rules (into 8-bit output, the
// classic entries' bytes).
bool IsClassic(const SourceFormat& source) {
    return source.encoding == SampleEncoding::Unsigned8 || source.encoding == SampleEncoding::Signed16;
}

platform::WaveFormat ClassicRecordOf(const SourceFormat& source) {
    const uint16_t bits = uint16_t(source.SampleBytes() * 8);
    return {platform::WAVE_FORMAT_PCM,
            source.channels,
            source.rate,
            source.rate * source.FrameBytes(),
            uint16_t(source.FrameBytes()),
            bits};
}

// Same rate: each sample decoded, mixed and quantised, no filter; in doubles, which hold every
// sample exactly, so that each is quantised to the output sample nearest it.
void Transcode(const ConversionShape& shape, const uint8_t* input, int64_t frames, uint8_t* output) {
    std::vector<double> samples(size_t(PieceFrames) * shape.source.channels);
    for (int64_t done = 0; done < frames; done += PieceFrames) {
        const int64_t count = std::min(PieceFrames, frames - done);
        DecodeFrames(shape.source, input + done * shape.source.FrameBytes(), size_t(count), shape.ToMono(),
                     samples.data());
        QuantiseFrames(samples.data(), size_t(count), shape.channels, shape.doubled, shape.encoding,
                       output + done * shape.outputFrameBytes);
    }
}

// The input streamed through one libsoxr converter, piece by piece, until outputFrames are
// written; should the filter's tail end short of them, the rest is silence.
void Resample(const ConversionShape& shape, uint32_t outputRate, ResamplingQuality quality, const uint8_t* input,
              int64_t frames, uint8_t* output, int64_t outputFrames) {
    const Resampler state = MakeResampler(shape.source.rate, outputRate, shape.channels, quality);
    soxr_error_t failure = nullptr;
    std::vector<float> in(size_t(PieceFrames) * shape.source.channels), out(size_t(PieceFrames) * shape.channels);
    int64_t read = 0, written = 0, held = 0, used = 0;
    while (written < outputFrames) {
        if (held == 0 && read < frames) {
            held = std::min(PieceFrames, frames - read);
            DecodeFrames(shape.source, input + read * shape.source.FrameBytes(), size_t(held), shape.ToMono(),
                         in.data());
            read += held;
            used = 0;
        }
        // No input left: the converter is told so, and gives its tail.
        const bool ended = held == 0;
        size_t taken = 0, made = 0;
        failure = SONOMERGE_SOXR(soxr_process)(state.get(), ended ? nullptr : in.data() + used * shape.channels,
                                               size_t(held), &taken, out.data(),
                                               size_t(std::min(PieceFrames, outputFrames - written)), &made);
        if (failure) throw Error(Errc::UnsupportedFormat, std::string("Cannot resample: ") + failure);
        used += int64_t(taken);
        held -= int64_t(taken);
        QuantiseFrames(out.data(), made, shape.channels, shape.doubled, shape.encoding,
                       output + written * shape.outputFrameBytes);
        written += int64_t(made);
        if (ended && made == 0) break;  // the tail is out
    }
    const uint8_t silence = shape.encoding == SampleEncoding::Unsigned8 ? 128 : 0;
    std::memset(output + written * shape.outputFrameBytes, silence,
                size_t((outputFrames - written) * shape.outputFrameBytes));
}

// Decoded and mixed into the output's encoding and channels, at outputRate (the source's own
// rate, or another when resampled); the input is freed once converted, or on failure.
uint8_t* ConvertAtRate(const ConversionShape& shape, uint32_t outputRate, ResamplingQuality quality, uint8_t* buffer,
                       int32_t& byteCount) {
    const uint32_t inputRate = shape.source.rate;
    try {
        CheckResampledRates(inputRate, outputRate);
    } catch (...) {
        std::free(buffer);
        throw;
    }
    const int64_t frames = byteCount / shape.source.FrameBytes();
    const int64_t outputFrames = ExactFrames(frames, inputRate, outputRate);
    uint8_t* output = AllocateFrames(buffer, outputFrames, shape.outputFrameBytes, byteCount);
    try {
        if (inputRate == outputRate)
            Transcode(shape, buffer, frames, output);
        else
            Resample(shape, outputRate, quality, buffer, frames, output, outputFrames);
    } catch (...) {
        std::free(output);
        std::free(buffer);
        throw;
    }
    std::free(buffer);
    return output;
}

}  // namespace

void SoxrDelete::operator()(soxr* state) const { SONOMERGE_SOXR(soxr_delete)(state); }

Resampler MakeResampler(uint32_t inputRate, uint32_t outputRate, unsigned channels, ResamplingQuality quality) {
    if (!platform::soxrLibrary().available())
        throw Error(Errc::UnsupportedFormat, "Cannot resample: " + platform::soxrLibrary().failure());
    soxr_error_t failure = nullptr;
    const soxr_quality_spec_t spec = SONOMERGE_SOXR(soxr_quality_spec)((unsigned long)quality, 0);
    Resampler state(SONOMERGE_SOXR(soxr_create)(inputRate, outputRate, channels, &failure, nullptr, &spec, nullptr));
    if (!state) throw Error(Errc::OutOfMemory, std::string("Cannot resample: ") + soxr_strerror(failure));
    return state;
}

void CheckResampledRates(uint32_t inputRate, uint32_t outputRate) {
    // The rates may be this many times apart at most, either way.
    constexpr uint64_t MaximumRatio = 256;
    if (inputRate == outputRate) return;
    if (inputRate < MinimumResampledRate)
        throw Error(Errc::UnsupportedFormat, "Cannot resample a wave of " + std::to_string(inputRate) +
                                                 " samples per second: a Mixer resamples rates of " +
                                                 std::to_string(MinimumResampledRate) + " and above");
    if (inputRate > MaximumRatio * outputRate || outputRate > MaximumRatio * inputRate)
        throw Error(Errc::UnsupportedFormat, "Cannot resample a wave of " + std::to_string(inputRate) +
                                                 " samples per second to " + std::to_string(outputRate) +
                                                 ": the rates are more than 256 times apart");
}

int64_t ExactFrames(int64_t frames, uint32_t inputRate, uint32_t outputRate) {
    if (inputRate == outputRate) return frames;
    return int64_t((uint64_t(frames) * outputRate + inputRate / 2) / inputRate);
}

int64_t ConvertedSourceLength(const platform::WaveFormat& output, const SourceFormat& source, const LoadRules& rules,
                              int32_t byteCount) {
    if (IsOutputFormat(output, source)) return byteCount;
    if (!rules.exactRates && IsClassic(source)) return ConvertedLength(output, ClassicRecordOf(source), byteCount);
    const int64_t frames = byteCount / source.FrameBytes();
    const int64_t outputFrameBytes = int64_t(output.channels) * (output.bitsPerSample / 8);
    if (!rules.exactRates) return FramesAtRate(frames, source.rate, output.samplesPerSec) * outputFrameBytes;
    return ExactFrames(frames, source.rate, output.samplesPerSec) * outputFrameBytes;
}

uint8_t* ConvertSource(const platform::WaveFormat& output, const SourceFormat& source, const LoadRules& rules,
                       uint8_t* buffer, int32_t& byteCount, ResamplingQuality quality) {
    if (IsOutputFormat(output, source)) return RequireWholeFrame(output, buffer, byteCount);
    if (!rules.exactRates && IsClassic(source)) return ConvertWave(output, ClassicRecordOf(source), buffer, byteCount);
    const ConversionShape shape(source, output);
    if (rules.exactRates) return ConvertAtRate(shape, output.samplesPerSec, quality, buffer, byteCount);
    // The classic rate rule on what is already in the output's encoding and channels.
    buffer = ConvertAtRate(shape, source.rate, quality, buffer, byteCount);
    buffer = ConvertRate(buffer, source.rate, output.samplesPerSec, output.channels, byteCount, output.bitsPerSample);
    return RequireWholeFrame(output, buffer, byteCount);
}

}  // namespace sonomerge
