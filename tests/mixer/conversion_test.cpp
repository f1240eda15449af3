/*
 * Checks sonomerge::ConvertWave and ConvertedLength, which take a wave from one sample width,
 * channel count and rate to another and predict the resulting size. Samples are copied into a
 * malloc buffer that ConvertWave takes over; Convert turns what comes back into a plain byte
 * vector, and FailureOf turns a raised error into its text. Tables of hand-worked cases fix the
 * rounding, the dropped tails and the failures. ReferenceConvert then repeats the rules in a slow,
 * direct form for 8-bit output, and the last two tests compare it with ConvertWave on random waves
 * and at very large rate factors.
 */
#include "conversion.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <optional>
#include <random>
#include <string>

#include "sonomerge/error.h"
#include "tests/support/wav_builder.h"

namespace platform = sonomerge::platform;

namespace {

using sonomerge::ESonomergeError;
using testing_support::Bytes;

// Expected not just for sizes that are too large: the cases below also want this text when a
// conversion would leave no whole output frame.
const char* const kOutOfMemory =
    "Unable to allocate memory for waveform data.  Try making more memory available by closing other applications.";

// The buffer comes from malloc because ConvertWave may hand the same pointer back and the caller
// releases the result with std::free. An empty input still gets one byte, since malloc(0) may
// return null, and skips the memcpy.
uint8_t* HeapCopy(const Bytes& bytes) {
    auto* buffer = static_cast<uint8_t*>(std::malloc(bytes.size() ? bytes.size() : 1));
    if (!bytes.empty()) std::memcpy(buffer, bytes.data(), bytes.size());
    return buffer;
}

// Derives the dependent fields as a WAV header would: 16-bit stereo at 22050 gives blockAlign 4
// and avgBytesPerSec 88200. Nothing is validated, so the failure cases can build formats such as
// zero channels or 4 bits, where blockAlign divides down to 0.
platform::WaveFormat Format(uint16_t channels, uint32_t rate, uint16_t bits = 8) {
    platform::WaveFormat format;
    format.channels = channels;
    format.samplesPerSec = rate;
    format.avgBytesPerSec = rate * channels * bits / 8;
    format.blockAlign = uint16_t(channels * bits / 8);
    format.bitsPerSample = bits;
    return format;
}

// Runs ConvertWave and gives back the bytes, freeing the result.
Bytes Convert(const platform::WaveFormat& output, const platform::WaveFormat& input, const Bytes& samples) {
    // Goes in as the input size in bytes and is updated by ConvertWave to the size of the result,
    // so the copy below relies on its new value.
    int32_t count = int32_t(samples.size());
    // If this throws, nothing here can free the heap copy; ConvertWave has to release it before
    // raising.
    uint8_t* result = sonomerge::ConvertWave(output, input, HeapCopy(samples), count);
    Bytes bytes(result, result + count);
    std::free(result);
    return bytes;
}

// Catches ESonomergeError alone, so another kind of exception escapes and fails the test. The text
// for success matches none of the expected messages, so a conversion that wrongly succeeds shows
// up as a mismatch.
std::string FailureOf(const platform::WaveFormat& output, const platform::WaveFormat& input, const Bytes& samples) {
    try {
        Convert(output, input, samples);
    } catch (const ESonomergeError& error) {
        return error.what();
    }
    return "no failure";
}

// One row of the table. The name becomes part of the test's name, so it must be unique and hold
// only letters, digits and underscores.
struct ConversionCase {
    const char* name;
    platform::WaveFormat output;
    platform::WaveFormat input;
    Bytes samples;
    Bytes expected;
};

// GoogleTest finds this by argument-dependent lookup; without it a failing case would be printed
// as the raw bytes of the struct.
void PrintTo(const ConversionCase& c, std::ostream* os) { *os << c.name; }

class Conversion : public ::testing::TestWithParam<ConversionCase> {};

TEST_P(Conversion, GivesTheWorkedResult) {
    const ConversionCase& c = GetParam();
    EXPECT_EQ(Convert(c.output, c.input, c.samples), c.expected);
}

// Worked traces: raising {100, 103, 96} by two steps by (103 - 100) / 2 = 1 and then (96 - 103) /
// 2 = -3, giving 100, 101, 103, 100, and the last sample is held as 96, 96. Averaging {127, 127,
// 127, 128} sums -1 -1 -1 + 0 = -3 around silence, and -3 / 4 is 0, so the result is 128 and not
// 127.
INSTANTIATE_TEST_SUITE_P(
    WorkedExamples, Conversion,
    ::testing::Values(
        // 16-bit samples 0x0000, 0x00FF, 0x7FFF, 0xFFFF, 0x8000, low byte first.
        ConversionCase{"sixteen_bits_high_byte",
                       Format(1, 11025),
                       Format(1, 11025, 16),
                       {0x00, 0x00, 0xFF, 0x00, 0xFF, 0x7F, 0xFF, 0xFF, 0x00, 0x80},
                       {128, 128, 255, 127, 0}},
        ConversionCase{"odd_trailing_byte_dropped", Format(1, 11025), Format(1, 11025, 16), {0x00, 0x10, 0x55}, {144}},
        ConversionCase{
            "raise_by_two", Format(1, 22050), Format(1, 11025), {100, 103, 96}, {100, 101, 103, 100, 96, 96}},
        ConversionCase{"lower_by_two", Format(1, 11025), Format(1, 22050), {129, 130, 127, 126, 200}, {129, 127}},
        ConversionCase{"mono_to_stereo", Format(2, 11025), Format(1, 11025), {10, 20}, {10, 10, 20, 20}},
        ConversionCase{
            "stereo_to_mono_rounds_down", Format(1, 11025), Format(2, 11025), {255, 0, 10, 13, 7}, {127, 11}},
        ConversionCase{"stereo_raise_interpolates_each_channel",
                       Format(2, 22050),
                       Format(2, 11025),
                       {100, 200, 110, 100},
                       {100, 200, 105, 150, 110, 100, 110, 100}},
        ConversionCase{"raise_steps_towards_zero",
                       Format(1, 44100),
                       Format(1, 11025),
                       {100, 97},
                       {100, 100, 100, 100, 97, 97, 97, 97}},
        ConversionCase{"average_drops_fraction_towards_zero",
                       Format(1, 11025),
                       Format(1, 44100),
                       {127, 127, 127, 128, 0, 0, 0, 0},
                       {128, 0}},
        ConversionCase{"output_format_kept_as_read", Format(1, 11025), Format(1, 11025), {1, 2, 3}, {1, 2, 3}},
        // Into 16-bit output: (b − 128) × 256, low byte first; channels in whole samples.
        ConversionCase{"eight_bits_widened",
                       Format(1, 11025, 16),
                       Format(1, 11025),
                       {128, 255, 0, 129},
                       {0x00, 0x00, 0x00, 0x7F, 0x00, 0x80, 0x00, 0x01}},
        ConversionCase{"eight_bit_mono_to_sixteen_bit_stereo",
                       Format(2, 11025, 16),
                       Format(1, 11025),
                       {127, 200},
                       {0x00, 0xFF, 0x00, 0xFF, 0x00, 0x48, 0x00, 0x48}},
        ConversionCase{"sixteen_bit_mono_to_stereo",
                       Format(2, 22050, 16),
                       Format(1, 22050, 16),
                       {0x34, 0x12, 0xFF, 0xFF, 0x01},
                       {0x34, 0x12, 0x34, 0x12, 0xFF, 0xFF, 0xFF, 0xFF}},
        // (32767 + 1) / 2, (−1 + −2) / 2 rounded down, (−32768 + −32768) / 2.
        ConversionCase{"sixteen_bit_stereo_to_mono_rounds_down",
                       Format(1, 48000, 16),
                       Format(2, 48000, 16),
                       {0xFF, 0x7F, 0x01, 0x00, 0xFF, 0xFF, 0xFE, 0xFF, 0x00, 0x80, 0x00, 0x80},
                       {0x00, 0x40, 0xFE, 0xFF, 0x00, 0x80}},
        ConversionCase{
            "sixteen_bits_kept_as_read", Format(2, 44100, 16), Format(2, 44100, 16), {1, 2, 3, 4, 5}, {1, 2, 3, 4, 5}}),
    [](const auto& info) { return info.param.name; });

// Runs all three steps at once and checks the size alone: m input frames of four bytes give m / 2
// output bytes, so an odd frame is dropped, as with 5 giving 2 and 101 giving 50.
TEST(Conversion, SixteenBitStereoToEightBitMonoAtHalfTheRate) {
    for (int32_t m : {4, 5, 101}) {
        Bytes samples(size_t(4 * m));
        for (size_t i = 0; i < samples.size(); ++i) samples[i] = uint8_t(i * 13);
        EXPECT_EQ(Convert(Format(1, 11025), Format(2, 22050, 16), samples).size(), size_t(m / 2)) << m;
    }
}

// Into 16-bit output the rate changes by the same whole factors, steps and means around silence
// 0; the loader's size check counts two bytes a sample.
TEST(Conversion, SixteenBitOutputChangesTheRateByWholeFactors) {
    EXPECT_EQ(Convert(Format(1, 22050, 16), Format(1, 11025), {128, 130}),
              (Bytes{0x00, 0x00, 0x00, 0x01, 0x00, 0x02, 0x00, 0x02}));  // 0, 256, 512, 512
    // 100 bytes are 25 frames of four bytes; a factor of 4 leaves 6 whole frames, which are 24
    // bytes.
    EXPECT_EQ(Convert(Format(2, 11025, 16), Format(2, 44100, 16), Bytes(100, 1)).size(), 24u);
    EXPECT_EQ(sonomerge::ConvertedLength(Format(2, 11025, 16), Format(2, 44100, 16), 100), 24);
    // 101 mono bytes become 101 frames of four bytes, hence 404. In the next check 101 bytes hold
    // 25 whole four-byte frames, which leave 25 two-byte samples, hence 50.
    EXPECT_EQ(sonomerge::ConvertedLength(Format(2, 11025, 16), Format(1, 11025), 101), 404);
    EXPECT_EQ(sonomerge::ConvertedLength(Format(1, 11025, 16), Format(2, 11025, 16), 101), 50);
}

// With equal formats the very same pointer comes back and the count stays, so there is one buffer
// to free, not two.
TEST(Conversion, UnchangedWaveKeepsItsBuffer) {
    uint8_t* buffer = HeapCopy({1, 2, 3, 4});
    int32_t count = 4;
    EXPECT_EQ(sonomerge::ConvertWave(Format(1, 11025), Format(1, 11025), buffer, count), buffer);
    EXPECT_EQ(count, 4);
    std::free(buffer);
}

struct RateFactorCase {
    uint32_t input;
    uint32_t output;
    size_t framesOut;  // from 8 input frames
};

void PrintTo(const RateFactorCase& c, std::ostream* os) { *os << c.input << " to " << c.output; }

class RateFactors : public ::testing::TestWithParam<RateFactorCase> {};

// Constant samples suffice because only the frame count is checked. Raising truncates the ratio
// and lowering rounds it to the nearest: 11025 / 8000 gives 1, and (16000 + 5512) / 11025 gives 1
// too, so both leave the 8 frames as they are.
TEST_P(RateFactors, FollowTheWholeNumberRule) {
    const RateFactorCase& c = GetParam();
    EXPECT_EQ(Convert(Format(1, c.output), Format(1, c.input), Bytes(8, 140)).size(), c.framesOut);
}

INSTANTIATE_TEST_SUITE_P(CommonRates, RateFactors,
                         ::testing::Values(RateFactorCase{22050, 11025, 4}, RateFactorCase{44100, 22050, 4},
                                           RateFactorCase{44100, 11025, 2}, RateFactorCase{11025, 22050, 16},
                                           RateFactorCase{22050, 44100, 16}, RateFactorCase{11025, 44100, 32},
                                           RateFactorCase{8000, 11025, 8}, RateFactorCase{16000, 11025, 8}),
                         [](const auto& info) {
                             return std::to_string(info.param.input) + "_to_" + std::to_string(info.param.output);
                         });

struct FailureCase {
    const char* name;
    platform::WaveFormat input;
    Bytes samples;
    const char* message;
};

void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class ConversionFailure : public ::testing::TestWithParam<FailureCase> {};

// The output is fixed at 8-bit mono, 11025 Hz, so each case is decided by its input format and
// length.
TEST_P(ConversionFailure, RaisesAndFreesTheBuffer) {
    const FailureCase& c = GetParam();
    EXPECT_EQ(FailureOf(Format(1, 11025), c.input, c.samples), c.message);  // LeakSanitizer checks the freeing
}

// The first five cases are refused for their format. The others have a supported format but no
// usable size: one byte holds no 16-bit sample, 3 frames are fewer than the factor 4, and 200000
// frames raised 11025 times make 2205000000 bytes, more than a signed 32-bit count can hold.
INSTANTIATE_TEST_SUITE_P(
    Cases, ConversionFailure,
    ::testing::Values(FailureCase{"twenty_four_bits", Format(1, 11025, 24), Bytes(6, 1), "File format not supported"},
                      FailureCase{"four_bits", Format(1, 11025, 4), Bytes(6, 1), "File format not supported"},
                      FailureCase{"three_channels", Format(3, 11025), Bytes(6, 1), "File format not supported"},
                      FailureCase{"no_channels", Format(0, 11025), Bytes(6, 1), "File format not supported"},
                      FailureCase{"rate_zero", Format(1, 0), Bytes(6, 1), "File format not supported"},
                      FailureCase{"single_sixteen_bit_byte", Format(1, 11025, 16), Bytes(1, 1), kOutOfMemory},
                      FailureCase{"stereo_shorter_than_a_frame", Format(2, 11025), Bytes(1, 1), kOutOfMemory},
                      FailureCase{"fewer_frames_than_the_factor", Format(1, 44100), Bytes(3, 1), kOutOfMemory},
                      FailureCase{"rate_far_beyond_the_output", Format(1, 4000000000u), Bytes(3, 1), kOutOfMemory},
                      FailureCase{"raised_size_beyond_32_bits", Format(1, 1), Bytes(200000, 1), kOutOfMemory}),
    [](const auto& info) { return info.param.name; });

// The three steps written out plainly from their definitions, one sample at a time, with 64-bit
// sums and divisions; nothing when a step would leave no frame.
std::optional<Bytes> ReferenceConvert(const platform::WaveFormat& output, const platform::WaveFormat& input, Bytes s) {
    // Comes before all other steps, so an unchanged wave keeps even an incomplete trailing frame,
    // and an empty one gives an empty result instead of a failure.
    if (input.channels == output.channels && input.samplesPerSec == output.samplesPerSec &&
        input.bitsPerSample == output.bitsPerSample)
        return s;
    // 16-bit input is narrowed whatever the output width, so apart from the unchanged case above
    // this reference holds for 8-bit output only.
    if (input.bitsPerSample == 16) {
        Bytes narrowed(s.size() / 2);
        // Keeps the high byte, which is second in each pair, and moves it from signed to unsigned:
        // 0x7F becomes 255, and 0x80 + 128 = 256 wraps to 0.
        for (size_t i = 0; i < narrowed.size(); ++i) narrowed[i] = uint8_t(s[2 * i + 1] + 128);
        s = narrowed;
    }
    if (input.channels != output.channels) {
        // The division drops a trailing incomplete frame.
        const size_t frames = s.size() / input.channels;
        Bytes changed(frames * output.channels);
        for (size_t f = 0; f < frames; ++f) {
            if (output.channels == 2)
                changed[2 * f] = changed[2 * f + 1] = s[f];
            else
                changed[f] = uint8_t((s[2 * f] + s[2 * f + 1]) >> 1);
        }
        s = changed;
    }
    // Must precede the equal-rate return, so that a wave too short for one sample or frame counts
    // as a failure even when the rate stays.
    if (s.empty()) return std::nullopt;
    if (input.samplesPerSec == output.samplesPerSec) return s;
    const size_t c = output.channels, frames = s.size() / c;
    Bytes rated;
    if (input.samplesPerSec < output.samplesPerSec) {
        const int64_t f = output.samplesPerSec / input.samplesPerSec;
        rated.resize(frames * size_t(f) * c);
        for (size_t k = 0; k < frames; ++k) {
            // The last frame has no successor and is paired with itself, so its step is 0 and its
            // value is repeated.
            const size_t next = k + 1 < frames ? k + 1 : k;
            for (size_t ch = 0; ch < c; ++ch) {
                // Signed arithmetic lets a falling step be negative and truncate towards zero: (97
                // - 100) / 4 is 0, which holds 100 for all four outputs.
                const int64_t current = s[k * c + ch], step = (int64_t(s[next * c + ch]) - current) / f;
                for (int64_t m = 0; m < f; ++m)
                    rated[(k * size_t(f) + size_t(m)) * c + ch] = uint8_t(current + m * step);
            }
        }
    } else {
        // Adding half the output rate rounds to the nearest whole factor: 96000 to 11025 gives
        // 101512 / 11025 = 9. The sum is formed in size_t because the largest 32-bit rates would
        // wrap in uint32_t.
        const size_t d = (size_t(input.samplesPerSec) + output.samplesPerSec / 2) / output.samplesPerSec;
        const size_t outputFrames = frames / d;
        if (outputFrames == 0) return std::nullopt;
        rated.resize(outputFrames * c);
        // Stops one short of the last output frame, which is not averaged but set separately after
        // the loop.
        for (size_t i = 0; i + 1 < outputFrames; ++i)
            for (size_t ch = 0; ch < c; ++ch) {
                int64_t sum = 0;
                // Taking 128 off first makes the truncating division round towards silence rather
                // than towards 0.
                for (size_t k = 0; k < d; ++k) sum += int64_t(s[(i * d + k) * c + ch]) - 128;
                rated[i * c + ch] = uint8_t(128 + sum / int64_t(d));
            }
        // The last output frame copies the first input frame of its group; the rest of that group,
        // and frames beyond the last whole group, are ignored.
        for (size_t ch = 0; ch < c; ++ch) rated[(outputFrames - 1) * c + ch] = s[(outputFrames - 1) * d * c + ch];
    }
    return rated;
}

// Random formats, rates and lengths, with sample bytes drawn mostly from the extremes and from
// around silence, where the rounding towards zero and the clamps of the wider types show.
TEST(Conversion, MatchesThePlainRulesOnRandomWaves) {
    // Includes rates below, equal to and above the output rates, many of them not whole multiples,
    // so both the truncated and the rounded factor are exercised.
    const uint32_t inputRates[] = {1000, 5512, 8000, 11025, 16000, 22050, 32000, 44100, 48000, 96000, 192000};
    const uint32_t outputRates[] = {11025, 22050, 44100};
    // The fixed seed gives the same sequence of numbers on each run.
    std::mt19937 random(1219);
    // A quarter of the bytes are 0 or 255, a quarter lie from 126 to 130, and half are arbitrary.
    auto sampleByte = [&] {
        const uint32_t choice = random() % 4;
        return choice == 0   ? uint8_t(random() % 2 ? 0 : 255)
               : choice == 1 ? uint8_t(126 + random() % 5)
                             : uint8_t(random());
    };
    for (int round = 0; round < 600; ++round) {
        const platform::WaveFormat output = Format(uint16_t(1 + random() % 2), outputRates[random() % 3]);
        const platform::WaveFormat input =
            Format(uint16_t(1 + random() % 2), inputRates[random() % std::size(inputRates)], random() % 2 ? 16 : 8);
        // Lengths run from 0 to 4999, so empty waves, odd bytes and incomplete frames occur.
        Bytes samples(random() % 5000);
        for (uint8_t& byte : samples) byte = sampleByte();
        const std::optional<Bytes> expected = ReferenceConvert(output, input, samples);
        const std::string where = std::to_string(input.channels) + " channels, " + std::to_string(input.bitsPerSample) +
                                  " bits, " + std::to_string(input.samplesPerSec) + " Hz, " +
                                  std::to_string(samples.size()) + " bytes";
        // With these supported formats and small sizes, the one failure to expect is a wave that
        // leaves no frame, which is why a single message is enough in the other branch.
        if (expected) {
            ASSERT_EQ(Convert(output, input, samples), *expected) << where;
            // What the loader checks against the size limit before it reads the samples.
            ASSERT_EQ(sonomerge::ConvertedLength(output, input, int32_t(samples.size())), int64_t(expected->size()))
                << where;
        } else
            ASSERT_EQ(FailureOf(output, input, samples), kOutOfMemory) << where;
    }
}

// The largest factors a 32-bit input rate can give, averaged over more than one output frame.
TEST(Conversion, AveragesExactlyAtTheLargestFactors) {
    std::mt19937 random(5);
    for (const uint32_t rate : {4294967295u, 4000000000u, 123456789u}) {
        const platform::WaveFormat input = Format(1, rate);
        // Repeats the rounded factor of ReferenceConvert, with 11025 / 2 = 5512; the rate
        // 4294967295 gives 389566.
        const size_t factor = (size_t(rate) + 11025 / 2) / 11025;
        // Yields exactly three output frames, two averaged and one copied, with 7 samples left
        // over to be dropped.
        Bytes samples(3 * factor + 7);
        for (uint8_t& byte : samples) byte = uint8_t(random() % 2 ? 0 : 255);
        // The reference can be dereferenced unchecked because three output frames are certain
        // here.
        ASSERT_EQ(Convert(Format(1, 11025), input, samples), *ReferenceConvert(Format(1, 11025), input, samples))
            << rate << " Hz";
    }
}

}  // namespace
