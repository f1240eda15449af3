#include "conversion.h"

#include <cstdlib>
#include <cstring>

#include "messages.h"
#include "sonomerge/error.h"

namespace sonomerge {
namespace {

[[noreturn]] void FailAfterFreeing(uint8_t* buffer, Errc code, const char* message) {
    std::free(buffer);
    throw Error(code, message);
}

// A conversion whose result holds no whole output frame: the memory message, as the classic
// entries have it, but no memory ran out.
[[noreturn]] void FailAsEmpty(uint8_t* buffer) { FailAfterFreeing(buffer, Errc::BadWave, messages::OutOfMemory); }

// The quotient of every possible difference of two bytes by the raising factor, with the
// fraction dropped towards zero: 511 divisions per wave instead of one per sample.
class StepTable {
public:
    explicit StepTable(uint32_t factor) {
        for (int difference = -255; difference <= 255; ++difference)
            steps_[difference + 255] = int16_t(difference / int32_t(factor));
    }
    int32_t operator()(int32_t difference) const { return steps_[difference + 255]; }

private:
    int16_t steps_[511];
};

// 128 + (Σ (s − 128) over factor samples) / factor, the fraction dropped towards zero, without a
// division per sample. With S = Σ s that is floor(S / factor) when S ≥ 128·factor, otherwise
// ceil(S / factor). Both come from one multiply and shift: S ≤ 255·factor and factor < 2^19
// (a 32-bit input rate over an output rate of at least 11,025), so (S + factor − 1)·factor
// stays below 2^46 and a reciprocal rounded up to 46 bits gives the exact floor.
class MeanOfFrames {
public:
    explicit MeanOfFrames(uint32_t factor)
        : factor_(factor), silence_(128u * factor), reciprocal_(((uint64_t(1) << Shift) + factor - 1) / factor) {}

    uint8_t operator()(uint32_t sum) const {
        // A mask, not a branch: below silence and above it alternate at random in a wave.
        const uint32_t roundUp = (factor_ - 1) & (0u - uint32_t(sum < silence_));
        return uint8_t((uint64_t(sum + roundUp) * reciprocal_) >> Shift);
    }

private:
    static constexpr int Shift = 46;
    uint32_t factor_;
    uint32_t silence_;
    uint64_t reciprocal_;
};

// Mono to stereo and back for signed 16-bit samples: a sample taken twice, or the mean of the
// two rounded down, as the 8-bit step has it.
uint8_t* ConvertChannels16(uint8_t* buffer, uint16_t inputChannels, uint16_t outputChannels, int32_t& byteCount) {
    const int32_t frames = byteCount / (2 * inputChannels);
    uint8_t* output = AllocateFrames(buffer, frames, 2 * outputChannels, byteCount);
    const auto sampleAt = [buffer](int32_t i) {
        int16_t sample;
        std::memcpy(&sample, buffer + 2 * i, sizeof sample);
        return sample;
    };
    for (int32_t i = 0; i < frames; ++i) {
        const int16_t sample = inputChannels < outputChannels
                                   ? sampleAt(i)
                                   : int16_t((int32_t(sampleAt(2 * i)) + sampleAt(2 * i + 1)) >> 1);
        for (uint16_t c = 0; c < outputChannels; ++c)
            std::memcpy(output + 2 * (i * outputChannels + c), &sample, sizeof sample);
    }
    std::free(buffer);
    return output;
}

bool IsConvertible(const platform::WaveFormat& input) {
    return (input.channels == 1 || input.channels == 2) && input.samplesPerSec != 0;
}

bool IsOutputFormat(const platform::WaveFormat& output, const platform::WaveFormat& input) {
    return input.channels == output.channels && input.samplesPerSec == output.samplesPerSec &&
           input.bitsPerSample == output.bitsPerSample;
}

// Whole-number rate factors: raising repeats each frame F times, lowering averages D frames into one.
uint32_t RaisingFactor(uint32_t inputRate, uint32_t outputRate) { return outputRate / inputRate; }
uint32_t LoweringFactor(uint32_t inputRate, uint32_t outputRate) {
    return uint32_t((uint64_t(inputRate) + outputRate / 2) / outputRate);
}

}  // namespace

uint8_t* AllocateFrames(uint8_t* input, int64_t frames, int64_t frameBytes, int32_t& byteCount) {
    const int64_t bytes = frames * frameBytes;
    if (frames <= 0) FailAsEmpty(input);
    if (bytes > INT32_MAX) FailAfterFreeing(input, Errc::OutOfMemory, messages::OutOfMemory);
    auto* output = static_cast<uint8_t*>(std::malloc(size_t(bytes)));
    if (!output) FailAfterFreeing(input, Errc::OutOfMemory, messages::OutOfMemory);
    byteCount = int32_t(bytes);
    return output;
}

uint8_t* RequireWholeFrame(const platform::WaveFormat& output, uint8_t* buffer, int32_t byteCount) {
    // Less than a stereo frame (a wave of one byte, or one 16-bit sample) could never be heard.
    if (byteCount < output.blockAlign) FailAsEmpty(buffer);
    return buffer;
}

int64_t FramesAtRate(int64_t frames, uint32_t inputRate, uint32_t outputRate) {
    if (inputRate == outputRate) return frames;
    if (inputRate < outputRate) return frames * RaisingFactor(inputRate, outputRate);
    return frames / LoweringFactor(inputRate, outputRate);
}

namespace {

// The whole-factor rule on unsigned bytes: steps and means around silence 128, from tables.
class Unsigned8Rule {
public:
    using Sample = uint8_t;
    using Sum = uint32_t;
    explicit Unsigned8Rule(uint32_t factor) : steps_(factor), mean_(factor) {}
    int32_t Step(int32_t difference) const { return steps_(difference); }
    Sample Mean(Sum sum) const { return mean_(sum); }

private:
    StepTable steps_;
    MeanOfFrames mean_;
};

// The same rule on signed 16-bit samples, whose silence is 0: the quotients plainly divided.
class Signed16Rule {
public:
    using Sample = int16_t;
    using Sum = int64_t;
    explicit Signed16Rule(uint32_t factor) : factor_(factor) {}
    int32_t Step(int32_t difference) const { return int32_t(difference / factor_); }
    Sample Mean(Sum sum) const { return Sample(sum / factor_); }

private:
    int64_t factor_;
};

// The factor output frames that lead from frame current towards frame next.
template <typename Rule, typename Sample = typename Rule::Sample>
void InterpolateFrames(Sample* output, const Sample* current, const Sample* next, uint16_t channels, uint32_t factor,
                       const Rule& rule) {
    for (uint16_t c = 0; c < channels; ++c) {
        const int32_t step = rule.Step(int32_t(next[c]) - int32_t(current[c]));
        int32_t value = current[c];
        for (uint32_t k = 0; k < factor; ++k, value += step) output[k * channels + c] = Sample(value);
    }
}

// One output frame: the mean distance from silence of factor input frames.
template <typename Rule, typename Sample = typename Rule::Sample>
void AverageFrames(Sample* output, const Sample* input, uint16_t channels, uint32_t factor, const Rule& rule) {
    for (uint16_t c = 0; c < channels; ++c) {
        typename Rule::Sum sum = 0;
        for (uint32_t k = 0; k < factor; ++k) sum += input[k * channels + c];
        output[c] = rule.Mean(sum);
    }
}

// ConvertRate on samples of the rule's type; frames of channels samples.
template <typename Rule>
uint8_t* ConvertRateOf(uint8_t* bytes, uint32_t inputRate, uint32_t outputRate, uint16_t channels, int32_t& byteCount) {
    using Sample = typename Rule::Sample;
    const int64_t frameBytes = int64_t(channels) * int64_t(sizeof(Sample));
    const int64_t frames = byteCount / frameBytes;
    const int64_t outputFrames = FramesAtRate(frames, inputRate, outputRate);
    uint8_t* outputBytes = AllocateFrames(bytes, outputFrames, frameBytes, byteCount);
    const auto* input = reinterpret_cast<const Sample*>(bytes);
    auto* output = reinterpret_cast<Sample*>(outputBytes);
    if (inputRate < outputRate) {
        const uint32_t factor = RaisingFactor(inputRate, outputRate);
        const Rule rule(factor);
        const size_t outputFrameSamples = size_t(factor) * channels;
        for (int64_t k = 0; k + 1 < frames; ++k)
            InterpolateFrames(output + k * outputFrameSamples, input + k * channels, input + (k + 1) * channels,
                              channels, factor, rule);
        // The last frame leads towards itself: it is written factor times unchanged.
        const Sample* last = input + (frames - 1) * channels;
        InterpolateFrames(output + (frames - 1) * outputFrameSamples, last, last, channels, factor, rule);
    } else {
        const uint32_t factor = LoweringFactor(inputRate, outputRate);
        const Rule rule(factor);
        for (int64_t i = 0; i + 1 < outputFrames; ++i)
            AverageFrames(output + i * channels, input + i * factor * channels, channels, factor, rule);
        const int64_t lastSource = (outputFrames - 1) * factor;
        for (uint16_t c = 0; c < channels; ++c)
            output[(outputFrames - 1) * channels + c] = input[lastSource * channels + c];
    }
    std::free(bytes);
    return outputBytes;
}

}  // namespace

int64_t ConvertedLength(const platform::WaveFormat& output, const platform::WaveFormat& input, int32_t byteCount) {
    // A wave the conversion refuses is left to it, with its own message.
    const uint16_t bits = input.bitsPerSample;
    if (!IsConvertible(input) || (bits != 8 && bits != 16) || IsOutputFormat(output, input)) return byteCount;
    // Step by step as the conversion goes, in samples: a step that changes nothing keeps even a
    // partial frame.
    int64_t samples = bits == 16 ? byteCount / 2 : byteCount;
    if (input.channels != output.channels) samples = samples / input.channels * output.channels;
    if (input.samplesPerSec != output.samplesPerSec)
        samples = FramesAtRate(samples / output.channels, input.samplesPerSec, output.samplesPerSec) * output.channels;
    return samples * (output.bitsPerSample / 8);
}

uint8_t* ConvertWave(const platform::WaveFormat& output, const platform::WaveFormat& input, uint8_t* buffer,
                     int32_t& byteCount) {
    // Only mono and stereo at a real rate have a defined conversion.
    if (!IsConvertible(input)) FailAfterFreeing(buffer, Errc::UnsupportedFormat, "File format not supported");
    if (!IsOutputFormat(output, input)) {
        buffer = ConvertBits(buffer, input.bitsPerSample, output.bitsPerSample, byteCount);
        buffer = ConvertChannels(buffer, input.channels, output.channels, byteCount, output.bitsPerSample);
        buffer = ConvertRate(buffer, input.samplesPerSec, output.samplesPerSec, output.channels, byteCount,
                             output.bitsPerSample);
    }
    return RequireWholeFrame(output, buffer, byteCount);
}

uint8_t* ConvertBits(uint8_t* buffer, uint16_t inputBits, uint16_t outputBits, int32_t& byteCount) {
    if (inputBits != 8 && inputBits != 16)
        FailAfterFreeing(buffer, Errc::UnsupportedFormat, "File format not supported");
    if (inputBits == outputBits) return buffer;
    if (outputBits == 16) {
        // Unsigned bytes become signed samples: (b − 128) × 256, silence 0.
        const int32_t samples = byteCount;
        uint8_t* output = AllocateFrames(buffer, samples, 2, byteCount);
        for (int32_t i = 0; i < samples; ++i) {
            const auto sample = int16_t((int(buffer[i]) - 128) * 256);
            std::memcpy(output + 2 * i, &sample, sizeof sample);
        }
        std::free(buffer);
        return output;
    }
    const int32_t samples = byteCount / 2;
    uint8_t* output = AllocateFrames(buffer, samples, 1, byteCount);
    for (int32_t i = 0; i < samples; ++i) output[i] = uint8_t(buffer[2 * i + 1] + 128);
    std::free(buffer);
    return output;
}

uint8_t* ConvertChannels(uint8_t* buffer, uint16_t inputChannels, uint16_t outputChannels, int32_t& byteCount,
                         uint16_t bitsPerSample) {
    if (inputChannels == outputChannels) return buffer;
    if (bitsPerSample == 16) return ConvertChannels16(buffer, inputChannels, outputChannels, byteCount);
    const int32_t frames = byteCount / inputChannels;
    uint8_t* output = AllocateFrames(buffer, frames, outputChannels, byteCount);
    if (inputChannels < outputChannels) {
        for (int32_t i = 0; i < frames; ++i) output[2 * i] = output[2 * i + 1] = buffer[i];
    } else {
        for (int32_t i = 0; i < frames; ++i) output[i] = uint8_t((buffer[2 * i] + buffer[2 * i + 1]) >> 1);
    }
    std::free(buffer);
    return output;
}

uint8_t* ConvertRate(uint8_t* buffer, uint32_t inputRate, uint32_t outputRate, uint16_t channels, int32_t& byteCount,
                     uint16_t bits) {
    if (inputRate == outputRate) return buffer;
    if (bits == 16) return ConvertRateOf<Signed16Rule>(buffer, inputRate, outputRate, channels, byteCount);
    return ConvertRateOf<Unsigned8Rule>(buffer, inputRate, outputRate, channels, byteCount);
}

}  // namespace sonomerge
