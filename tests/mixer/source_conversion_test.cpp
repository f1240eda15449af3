// The conversion of a Mixer's waves: decoding every loadable encoding, quantising to 8- or
// 16-bit output, channel mixing, and resampling at the exact ratio, measured on sines and sweeps.
#include "source_conversion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "conversion.h"
#include "sample_coding.h"
#include "sonomerge/error.h"
#include "tests/support/sound_level.h"
#include "tests/support/test_signals.h"
#include "tests/support/wav_builder.h"

namespace platform = sonomerge::platform;

namespace {

using namespace sonomerge;
using testing_support::Bytes;
using testing_support::FloatSamples;
using testing_support::FrequencyOf;
using testing_support::MeanSquare;
using testing_support::SignedSamples;
using testing_support::Sweep;

// Feeds hand-made sample bytes through ConvertSource and checks the bytes that come back. Most
// tests go through Convert, which puts the input on the heap, gives that buffer away, frees the
// buffer returned and checks that ConvertedSourceLength foretold its size. Tests of pitch and
// aliasing turn the output into levels and measure them, since resampled sound is judged by
// frequency and energy; the others compare exact bytes or lengths. The quantiser and the decoder
// are also called directly, without a conversion around them. Exact is the rule Convert uses
// unless a test names another.
constexpr LoadRules Exact{.exactRates = true};
// Chosen only where the result is compared with ConvertWave or with hand-worked steps and means,
// which the exact-ratio resampler would not reproduce.
constexpr LoadRules WholeFactors{.exactRates = false};

// The derived fields must agree with each other: two channels of 16 bits at 22050 Hz give a
// blockAlign of 4 and 88200 bytes per second.
platform::WaveFormat Output(uint16_t channels, uint32_t rate, uint16_t bits = 8) {
    const uint16_t align = uint16_t(channels * bits / 8);
    return {platform::WAVE_FORMAT_PCM, channels, rate, rate * align, align, bits};
}

SourceFormat Source(SampleEncoding encoding, uint16_t channels, uint32_t rate) { return {encoding, channels, rate}; }

// The buffer comes from malloc because both the tests and the conversion release it with free. An
// empty input still asks for one byte, as malloc(0) may return null, and skips memcpy, as the data
// pointer of an empty vector may be null.
uint8_t* HeapCopy(const Bytes& bytes) {
    auto* buffer = static_cast<uint8_t*>(std::malloc(bytes.empty() ? 1 : bytes.size()));
    if (!bytes.empty()) std::memcpy(buffer, bytes.data(), bytes.size());
    return buffer;
}

// Runs one conversion from a vector to a vector. The input's heap copy belongs to ConvertSource
// from the call on, so only the returned pointer is freed here, whether or not it is the same
// buffer.
Bytes Convert(const platform::WaveFormat& output, const SourceFormat& source, const Bytes& samples,
              const LoadRules& rules = Exact, ResamplingQuality quality = LoaderQuality) {
    // Carries the input's length in bytes into the call and the output's length out of it.
    int32_t count = int32_t(samples.size());
    uint8_t* result = ConvertSource(output, source, rules, HeapCopy(samples), count, quality);
    Bytes bytes(result, result + count);
    std::free(result);
    // The length is asked for with samples.size(), since count now holds the converted size.
    EXPECT_EQ(ConvertedSourceLength(output, source, rules, int32_t(samples.size())), int64_t(bytes.size()));
    return bytes;
}

// 16-bit output samples as numbers.
std::vector<int> Signed16Of(const Bytes& bytes) {
    std::vector<int> values(bytes.size() / 2);
    // Low byte first. The detour through uint16_t brings the sign back: the bytes A0 FF give
    // 0xFFA0, which is -96.
    for (size_t i = 0; i < values.size(); ++i) values[i] = int16_t(uint16_t(bytes[2 * i] | bytes[2 * i + 1] << 8));
    return values;
}

// Any output as full-scale levels (-1..1).
std::vector<double> Levels(const Bytes& bytes, const platform::WaveFormat& output) {
    if (output.bitsPerSample == 16) return testing_support::SamplesOfS16(bytes);
    std::vector<double> levels;
    // Unsigned 8-bit silence is 128, so 0 becomes -1 and 255 becomes 127/128, just short of full
    // scale.
    for (const uint8_t byte : bytes) levels.push_back((byte - 128) / 128.0);
    return levels;
}

// One pair of rates; bits is the width of the output only, the input being 32-bit float.
struct PitchCase {
    uint32_t input;
    uint32_t output;
    uint16_t bits;
};
std::ostream& operator<<(std::ostream& out, const PitchCase& c) {
    return out << c.input << " Hz to " << c.output << " Hz, " << c.bits << " bits";
}

class ExactPitch : public ::testing::TestWithParam<PitchCase> {};

// Equal start and end frequencies turn the sweep into a steady tone. A wrong ratio would shift its
// pitch: the measured frequency may miss 1000 Hz by 1 Hz at most.
TEST_P(ExactPitch, IsTheSourcesWithinATenthOfAPercent) {
    const PitchCase& c = GetParam();
    constexpr double Frequency = 1000;
    const platform::WaveFormat output = Output(1, c.output, c.bits);
    const Bytes sine = FloatSamples(Sweep(c.input, 1.0, 0.5, Frequency, Frequency));
    const Bytes converted = Convert(output, Source(SampleEncoding::Float32, 1, c.input), sine);
    EXPECT_NEAR(FrequencyOf(Levels(converted, output), c.output), Frequency, Frequency * 0.001);
}

// Covers lowering and raising the rate. Two of the pairs are repeated at 8 bits, where the coarser
// steps add noise to the measurement.
const PitchCase pitchCases[] = {{48000, 11025, 16}, {48000, 22050, 16}, {48000, 44100, 16}, {11025, 48000, 16},
                                {22050, 48000, 16}, {44100, 48000, 16}, {48000, 11025, 8},  {44100, 48000, 8}};
INSTANTIATE_TEST_SUITE_P(Rates, ExactPitch, ::testing::ValuesIn(pitchCases), [](const auto& info) {
    const PitchCase& c = info.param;
    // The width belongs in the name because GoogleTest wants unique ones, and 48000 to 11025
    // occurs at both 16 and 8 bits.
    return std::to_string(c.input) + "_to_" + std::to_string(c.output) + "_" + std::to_string(c.bits) + "_bits";
});

// A sweep over the band that the output cannot hold, from its Nyquist frequency to the input's:
// whatever comes out is folded back. Against a sweep within the band that comes out whole.
class Aliasing : public ::testing::TestWithParam<uint32_t> {};

// Converts two sweeps to the same rate and compares their energy. For 11025 Hz the first runs from
// 20 to 4410 Hz and must pass; the second runs from 5512.5 to 24000 Hz and must vanish.
TEST_P(Aliasing, IsFortyDecibelsDownOnASweepAboveTheOutputsNyquist) {
    const uint32_t rate = GetParam();
    constexpr uint32_t Input = 48000;
    // 16 bits keep rounding noise out of the result. At 8 bits that noise alone, a twelfth of the
    // squared step of 1/128, would lie about 44 dB below the passed sweep, close to the limit of
    // 40.
    const platform::WaveFormat output = Output(1, rate, 16);
    const auto sweep = [&](double from, double to) { return FloatSamples(Sweep(Input, 1.0, 0.5, from, to)); };
    const SourceFormat source = Source(SampleEncoding::Float32, 1, Input);
    // Stopping at 0.4 of the rate leaves room below the Nyquist frequency at 0.5, where a real
    // filter is already falling off.
    const double passed = MeanSquare(Levels(Convert(output, source, sweep(20, rate * 0.4)), output));
    const double folded = MeanSquare(Levels(Convert(output, source, sweep(rate / 2.0, Input / 2.0)), output));
    // Guards the second check: a filter that weakened everything could not pass. Half a decibel
    // allows a mean square from about 0.111 to 0.140.
    EXPECT_NEAR(10 * std::log10(passed / 0.125), 0, 0.5);  // a sine of 0.5 holds 0.125
    // These are ratios of power, so 40 dB means that less than a ten-thousandth of the passed
    // energy may fold back.
    EXPECT_LT(10 * std::log10(folded / passed), -40);
}

INSTANTIATE_TEST_SUITE_P(Rates, Aliasing, ::testing::Values(11025u, 22050u, 44100u),
                         [](const auto& info) { return std::to_string(info.param); });

// The channel counts differ in some cases to show that the length depends on frames alone, not on
// samples.
struct LengthCase {
    uint32_t input;
    uint32_t output;
    uint16_t inputChannels;
    uint16_t outputChannels;
    int64_t frames;
    int64_t expectedFrames;  // frames × output / input, rounded to the nearest
};
std::ostream& operator<<(std::ostream& out, const LengthCase& c) {
    return out << c.frames << " frames of " << c.input << " Hz to " << c.output << " Hz";
}

class ExactLength : public ::testing::TestWithParam<LengthCase> {};

// For 1000 stereo frames from 48000 to 44100 Hz the input is 4001 bytes; 918.75 rounds to 919
// frames, which are 1838 bytes at 8 bits and 3676 at 16.
TEST_P(ExactLength, IsTheRoundedRatioOfFrames) {
    const LengthCase& c = GetParam();
    const SourceFormat source = Source(SampleEncoding::Signed16, c.inputChannels, c.input);
    for (const uint16_t bits : {8, 16}) {
        const platform::WaveFormat output = Output(c.outputChannels, c.output, bits);
        // A trailing partial frame is left out.
        const Bytes samples(size_t(c.frames * source.FrameBytes() + 1), 0x11);
        // The extra byte is never a whole frame, as a 16-bit frame has at least two bytes. If it
        // were counted, the size would no longer match.
        EXPECT_EQ(Convert(output, source, samples).size(), size_t(c.expectedFrames * output.blockAlign)) << bits;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ExactLength,
                         ::testing::Values(LengthCase{48000, 11025, 1, 1, 48000, 11025},
                                           LengthCase{48000, 44100, 2, 2, 1000, 919},  // 918.75
                                           LengthCase{48000, 22050, 2, 1, 100, 46},    // 45.9375
                                           LengthCase{44100, 48000, 1, 2, 441, 480},
                                           LengthCase{8000, 11025, 1, 1, 3, 4},  // 4.13
                                           LengthCase{96000, 11025, 1, 1, 5, 1}, LengthCase{11025, 11025, 2, 1, 7, 7}),
                         [](const auto& info) {
                             // The leading index keeps the names unique even if two cases share
                             // both rates.
                             return std::to_string(info.index) + "_" + std::to_string(info.param.input) + "_to_" +
                                    std::to_string(info.param.output);
                         });

// Nothing needs converting here, so the buffer passes through untouched. Its 301 bytes end in a
// partial frame at either width, and that is kept as well, unlike in a real conversion.
TEST(SourceConversion, AWaveInTheOutputFormatKeepsItsBufferAndBytes) {
    for (const uint16_t bits : {8, 16}) {
        const SampleEncoding encoding = bits == 8 ? SampleEncoding::Unsigned8 : SampleEncoding::Signed16;
        const Bytes samples = testing_support::Pattern(301);
        uint8_t* buffer = HeapCopy(samples);
        int32_t count = int32_t(samples.size());
        // The same pointer must come back, so freeing buffer below releases the only allocation.
        EXPECT_EQ(ConvertSource(Output(2, 22050, bits), Source(encoding, 2, 22050), Exact, buffer, count), buffer);
        EXPECT_EQ(Bytes(buffer, buffer + count), samples) << bits;
        std::free(buffer);
    }
}

// A level with the sample expected at each output width; the two are quantised independently of
// each other.
struct QuantiseCase {
    float level;
    uint8_t unsigned8;
    int16_t signed16;
};

// A level is multiplied by 128 or 32768, rounded and clamped, and 8-bit output is then centred on
// 128. So 0.74 gives 94.72, hence 95 and 223, and 24248.32, hence 24248. Dividing by a power of
// two is exact in float, so the halves in the table are true ties.
TEST(SourceConversion, QuantisesToTheNearestSampleHalvesToEvenAndClamps) {
    const QuantiseCase cases[] = {
        {0.0f, 128, 0},
        {1.0f, 255, 32767},  // full scale is one step past the largest sample
        {-1.0f, 0, -32768},
        {3.0f, 255, 32767},
        {-3.0f, 0, -32768},
        {0.5f / 128, 128, 128},  // half a byte's step: to the even 0
        {1.5f / 128, 130, 384},  // to the even 2
        {-1.5f / 128, 126, -384},
        {100.4f / 32768, 128, 100},
        {100.5f / 32768, 128, 100},
        {101.5f / 32768, 128, 102},
        {0.74f, 223, 24248},  // 94.72, 24248.32
    };
    for (const QuantiseCase& c : cases) {
        EXPECT_EQ(QuantiseUnsigned8(c.level), c.unsigned8) << c.level;
        EXPECT_EQ(QuantiseSigned16(c.level), c.signed16) << c.level;
    }
}

// Raw bytes of one encoding and the levels they must decode to, in the same order.
struct DecodeCase {
    const char* name;
    SampleEncoding encoding;
    Bytes bytes;
    std::vector<float> levels;
};

// Each integer encoding is divided by the size of its most negative value, so the minimum is
// exactly -1 and the maximum stays below 1. The values were picked to fit a float's 24-bit
// significand, which allows an exact comparison.
TEST(SourceConversion, DecodesEachEncodingToFullScale) {
    // Float input may hold anything: infinity is clamped to full scale and NaN becomes 0. A NaN
    // left in the output would fail the comparison, since it equals nothing, itself included.
    const float nan = std::numeric_limits<float>::quiet_NaN(), infinity = std::numeric_limits<float>::infinity();
    const DecodeCase cases[] = {
        {"unsigned 8", SampleEncoding::Unsigned8, {0, 128, 255, 64}, {-1, 0, 127 / 128.0f, -0.5f}},
        {"signed 16",
         SampleEncoding::Signed16,
         SignedSamples({-32768, 0, 32767, 16384}, 2),
         {-1, 0, 32767 / 32768.0f, 0.5f}},
        {"signed 24",
         SampleEncoding::Signed24,
         SignedSamples({-8388608, 8388607, 1, -1, 0x123456}, 3),
         {-1, 8388607 / 8388608.0f, 1 / 8388608.0f, -1 / 8388608.0f, 0x123456 / 8388608.0f}},
        {"signed 32",
         SampleEncoding::Signed32,
         SignedSamples({INT32_MIN, 1 << 30, -(1 << 29), 0}, 4),
         {-1, 0.5f, -0.25f, 0}},
        {"float",
         SampleEncoding::Float32,
         FloatSamples({0.25f, -0.75f, 1.5f, -infinity, nan}),
         {0.25f, -0.75f, 1, -1, 0}},
    };
    for (const DecodeCase& c : cases) {
        std::vector<float> levels(c.levels.size());
        // The source is mono, so the number of frames equals the number of levels.
        DecodeFrames(Source(c.encoding, 1, 11025), c.bytes.data(), levels.size(), false, levels.data());
        EXPECT_EQ(levels, c.levels) << c.name;
    }
}

// Input and output bytes of one conversion whose two formats share a rate.
struct SameRateCase {
    const char* name;
    SourceFormat source;
    platform::WaveFormat output;
    Bytes samples;
    Bytes expected;
};

// With equal rates each output frame depends on one input frame only, so the exact bytes can be
// worked out by hand. A filter would mix in the neighbours.
TEST(SourceConversion, AtTheSameRateDecodesMixesAndQuantisesWithoutAFilter) {
    // Some traces: 0x1234C0 is 0x1234 and three quarters, so it rounds up to 0x1235; 0x123580 is a
    // tie and goes to the even 0x1236. 16-bit 0x0180 is 1.5 byte steps, giving 2 and so 130. The
    // stereo pair 3 and 4 has the mean 3.5, giving 4. Float 0.5 and -0.25 average to 0.125, which
    // is 16 steps above 128.
    const SameRateCase cases[] = {
        {"24 bits to 16: the low byte rounds", Source(SampleEncoding::Signed24, 1, 22050), Output(1, 22050, 16),
         SignedSamples({0x123456, 0x1234C0, 0x123480, 0x123580, -0x123456}, 3),
         SignedSamples({0x1234, 0x1235, 0x1234, 0x1236, -0x1234}, 2)},
        {"16 bits to 8 round, unlike the classic high byte",
         Source(SampleEncoding::Signed16, 1, 22050),
         Output(1, 22050),
         SignedSamples({0x0180, 0x00C0, -0x00C0, 0x7FFF, -0x8000}, 2),
         {130, 129, 127, 255, 0}},
        {"8 bits widened to 16",
         Source(SampleEncoding::Unsigned8, 1, 11025),
         Output(1, 11025, 16),
         {0, 127, 128, 255},
         SignedSamples({-32768, -256, 0, 32512}, 2)},
        {"stereo to mono: the mean, halves to even", Source(SampleEncoding::Signed16, 2, 11025), Output(1, 11025, 16),
         SignedSamples({3, 4, 2, 3, -3, -4, 32767, 32767, -32768, 32767}, 2), SignedSamples({4, 2, -4, 32767, 0}, 2)},
        {"mono to stereo: each sample twice",
         Source(SampleEncoding::Float32, 1, 11025),
         Output(2, 11025),
         FloatSamples({0.5f, -1.0f}),
         {192, 192, 0, 0}},
        {"float stereo to 8-bit mono",
         Source(SampleEncoding::Float32, 2, 44100),
         Output(1, 44100),
         FloatSamples({0.5f, -0.25f, 1.0f, 1.0f}),
         {144, 255}},
    };
    for (const SameRateCase& c : cases) EXPECT_EQ(Convert(c.output, c.source, c.samples), c.expected) << c.name;
}

// The whole-factor rule on request: PCM 8/16 into 8-bit output exactly as the classic entries
// convert it, and the same steps and means on 16-bit output.
TEST(SourceConversion, TheWholeFactorRuleIsTheClassicConversion) {
    // The seed is fixed and the standard defines this generator's sequence, so a failing round
    // comes back on the next run.
    std::mt19937 random(24);
    for (int round = 0; round < 40; ++round) {
        const uint16_t channels = uint16_t(1 + random() % 2), bits = random() % 2 ? 16 : 8;
        const uint32_t rate = std::vector<uint32_t>{8000, 11025, 22050, 44100, 48000}[random() % 5];
        const platform::WaveFormat output = Output(uint16_t(1 + random() % 2), 22050);
        // From 64 to 3063 bytes, often with a partial last frame. Even 64 bytes hold 16 frames of
        // 16-bit stereo.
        Bytes samples(64 + random() % 3000);
        for (uint8_t& byte : samples) byte = uint8_t(random());
        // Describes the input to ConvertWave, which takes a WaveFormat where ConvertSource takes a
        // SourceFormat.
        const platform::WaveFormat record = Output(channels, rate, bits);
        int32_t count = int32_t(samples.size());
        // Each conversion gets its own heap copy, because each one takes over the buffer it is
        // given.
        uint8_t* classic = ConvertWave(output, record, HeapCopy(samples), count);
        const SampleEncoding encoding = bits == 8 ? SampleEncoding::Unsigned8 : SampleEncoding::Signed16;
        EXPECT_EQ(Convert(output, Source(encoding, channels, rate), samples, WholeFactors),
                  Bytes(classic, classic + count));
        std::free(classic);
    }
    // Doubling the rate inserts half a step, cut towards zero before it is added: 103 to -96 is
    // -199, half of that is -99, and 103 - 99 gives 4, where the mean of 3.5 would be cut to 3.
    // The last sample has no successor and is repeated.
    EXPECT_EQ(Signed16Of(Convert(Output(1, 22050, 16), Source(SampleEncoding::Signed16, 1, 11025),
                                 SignedSamples({100, 103, -96}, 2), WholeFactors)),
              (std::vector<int>{100, 101, 103, 4, -96, -96}));
    // Means towards zero; the last frame copied.
    EXPECT_EQ(Signed16Of(Convert(Output(1, 11025, 16), Source(SampleEncoding::Signed16, 1, 22050),
                                 SignedSamples({-3, -2, 7, 8, -1000, 5}, 2), WholeFactors)),
              (std::vector<int>{-2, 7, -1000}));
}

// An input that must be refused, with the error code and the whole text of the message.
struct RefusalCase {
    const char* name;
    SourceFormat source;
    size_t bytes;
    Errc code;
    std::string message;
};

// A refusal must throw the right code and text and still release the buffer it was handed.
TEST(SourceConversion, RefusesWhatCannotBeResampledOrHoldsNoFrame) {
    // An output without a single frame is reported with the text of a failed allocation, though
    // memory is not what ran out.
    const std::string memory =
        "Unable to allocate memory for waveform data.  Try making more memory available by closing other "
        "applications.";
    // The cases sit at the limits: 256 times 11025 is 2822400, one less than the first rate, and
    // 999 is one below the floor. One frame at 48000 Hz makes 0.23 frames, which rounds to none; a
    // 24-bit stereo frame needs six bytes, one more than given.
    const RefusalCase cases[] = {
        {"rates too far apart", Source(SampleEncoding::Signed16, 1, 2822401), 200, Errc::UnsupportedFormat,
         "Cannot resample a wave of 2822401 samples per second to 11025: the rates are more than 256 times apart"},
        {"a rate below the floor", Source(SampleEncoding::Float32, 2, 999), 200, Errc::UnsupportedFormat,
         "Cannot resample a wave of 999 samples per second: a Mixer resamples rates of 1000 and above"},
        {"no frame after the ratio", Source(SampleEncoding::Signed16, 1, 48000), 2, Errc::BadWave, memory},
        {"less than a frame", Source(SampleEncoding::Signed24, 2, 11025), 5, Errc::BadWave, memory},
    };
    for (const RefusalCase& c : cases) {
        int32_t count = int32_t(c.bytes);
        try {
            // No pointer to the copy is kept here, so on a throw only ConvertSource can free it.
            ConvertSource(Output(1, 11025), c.source, Exact, HeapCopy(Bytes(c.bytes, 1)), count);
            ADD_FAILURE() << c.name << ": no failure";
        } catch (const Error& error) {  // LeakSanitizer checks that the buffer was freed
            EXPECT_EQ(error.code(), c.code) << c.name;
            EXPECT_EQ(error.what(), c.message) << c.name;
        }
    }
}

}  // namespace
