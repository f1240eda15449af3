#include "conversion.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "sonomerge/error.h"
#include "tests/platform/riff_builder.h"

namespace {

using sonomerge::ESonomergeError;
using testing_support::Bytes;

const char* const kOutOfMemory =
    "Unable to allocate memory for waveform data.  Try making more memory available by closing other applications.";

uint8_t* HeapCopy(const Bytes& bytes) {
    auto* buffer = static_cast<uint8_t*>(std::malloc(bytes.size() ? bytes.size() : 1));
    if (!bytes.empty()) std::memcpy(buffer, bytes.data(), bytes.size());
    return buffer;
}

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
    int32_t count = int32_t(samples.size());
    uint8_t* result = sonomerge::ConvertWave(output, input, HeapCopy(samples), count);
    Bytes bytes(result, result + count);
    std::free(result);
    return bytes;
}

std::string FailureOf(const platform::WaveFormat& output, const platform::WaveFormat& input, const Bytes& samples) {
    try {
        Convert(output, input, samples);
    } catch (const ESonomergeError& error) {
        return error.what();
    }
    return "no failure";
}

struct ConversionCase {
    const char* name;
    platform::WaveFormat output;
    platform::WaveFormat input;
    Bytes samples;
    Bytes expected;
};

void PrintTo(const ConversionCase& c, std::ostream* os) { *os << c.name; }

class Conversion : public ::testing::TestWithParam<ConversionCase> {};

TEST_P(Conversion, GivesTheWorkedResult) {
    const ConversionCase& c = GetParam();
    EXPECT_EQ(Convert(c.output, c.input, c.samples), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    WorkedExamples, Conversion,
    ::testing::Values(
        // 16-bit samples 0x0000, 0x00FF, 0x7FFF, 0xFFFF, 0x8000, low byte first.
        ConversionCase{"sixteen_bits_high_byte", Format(1, 11025), Format(1, 11025, 16),
                       {0x00, 0x00, 0xFF, 0x00, 0xFF, 0x7F, 0xFF, 0xFF, 0x00, 0x80}, {128, 128, 255, 127, 0}},
        ConversionCase{"odd_trailing_byte_dropped", Format(1, 11025), Format(1, 11025, 16), {0x00, 0x10, 0x55},
                       {144}},
        ConversionCase{"raise_by_two", Format(1, 22050), Format(1, 11025), {100, 103, 96},
                       {100, 101, 103, 100, 96, 96}},
        ConversionCase{"lower_by_two", Format(1, 11025), Format(1, 22050), {129, 130, 127, 126, 200}, {129, 127}},
        ConversionCase{"mono_to_stereo", Format(2, 11025), Format(1, 11025), {10, 20}, {10, 10, 20, 20}},
        ConversionCase{"stereo_to_mono_rounds_down", Format(1, 11025), Format(2, 11025), {255, 0, 10, 13, 7},
                       {127, 11}},
        ConversionCase{"stereo_raise_interpolates_each_channel", Format(2, 22050), Format(2, 11025),
                       {100, 200, 110, 100}, {100, 200, 105, 150, 110, 100, 110, 100}},
        ConversionCase{"raise_steps_towards_zero", Format(1, 44100), Format(1, 11025), {100, 97},
                       {100, 100, 100, 100, 97, 97, 97, 97}},
        ConversionCase{"average_drops_fraction_towards_zero", Format(1, 11025), Format(1, 44100),
                       {127, 127, 127, 128, 0, 0, 0, 0}, {128, 0}},
        ConversionCase{"output_format_kept_as_read", Format(1, 11025), Format(1, 11025), {1, 2, 3}, {1, 2, 3}}),
    [](const auto& info) { return info.param.name; });

TEST(Conversion, SixteenBitStereoToEightBitMonoAtHalfTheRate) {
    for (int32_t m : {4, 5, 101}) {
        Bytes samples(size_t(4 * m));
        for (size_t i = 0; i < samples.size(); ++i) samples[i] = uint8_t(i * 13);
        EXPECT_EQ(Convert(Format(1, 11025), Format(2, 22050, 16), samples).size(), size_t(m / 2)) << m;
    }
}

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

TEST_P(ConversionFailure, RaisesAndFreesTheBuffer) {
    const FailureCase& c = GetParam();
    EXPECT_EQ(FailureOf(Format(1, 11025), c.input, c.samples), c.message);  // LeakSanitizer checks the freeing
}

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

}  // namespace
