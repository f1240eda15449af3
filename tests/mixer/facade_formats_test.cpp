// What a Mixer loads from WAV images made byte by byte in a temp folder: PCM of 24 and 32 bits,
// float and WAVE_FORMAT_EXTENSIBLE waves converted on load and heard as converted; waves at
// other rates resampled, or changed by whole factors on request as the classic entries do; and
// what it refuses, each with its code. Files that libsndfile writes are in sound_files_test.cpp.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <utility>

#include "sonomerge/mixer.h"
#include "source_conversion.h"
#include "tests/mixer/playing_fixture.h"

namespace {

using namespace sonomerge;
using namespace testing_support;

// A Mixer's default output, 8-bit mono at 11,025 Hz, on the offline device.
class MixerFormats : public OfflineMixerTest {
protected:
    void SetUp() override { Install(); }

    std::string Write(const Bytes& image) const { return Folder().write("wave.wav", image).string(); }

    // The stream heard while the wave plays alone, and a little silence after it.
    static Bytes Heard(Mixer& mixer, const sonomerge::Wave& wave) {
        mixer.play(0, wave);
        return platform::offline::advance(uint32_t(wave.size() + 100));
    }
};

Bytes Image(const Bytes& format, const Bytes& samples) {
    return Riff("WAVE", {Chunk("fmt ", format), Chunk("data", samples)});
}

// Silence, both full scales, three quarters of a step either side of silence (which round
// away from it), half scale and silence, in every encoding.
const Bytes kHeardLevels = {128, 255, 0, 129, 127, 192, 128};
constexpr float kThreeQuarterStep = 0.75f / 128;
const Bytes kFloatLevels =
    FloatSamples({0, 1, -1, kThreeQuarterStep, -kThreeQuarterStep, 0.5f, std::numeric_limits<float>::quiet_NaN()});
const Bytes kSigned32Levels = SignedSamples({0, INT32_MAX, INT32_MIN, 0xC00000, -0xC00000, 0x40000000, 0}, 4);

struct FormatCase {
    const char* name;
    Bytes format;
    Bytes samples;
};
std::ostream& operator<<(std::ostream& out, const FormatCase& c) { return out << c.name; }

class LoadedFormat : public MixerFormats, public ::testing::WithParamInterface<FormatCase> {};

TEST_P(LoadedFormat, IsHeardConvertedToTheOutput) {
    const FormatCase& c = GetParam();
    Mixer mixer;
    const sonomerge::Wave wave = mixer.load(Write(Image(c.format, c.samples)));
    ASSERT_EQ(wave.size(), kHeardLevels.size());
    EXPECT_TRUE(
        SameStream(Heard(mixer, wave), ExpectedStream(kHeardLevels.size() + 100).PlayWhole(0, kHeardLevels).Result()));
}

INSTANTIATE_TEST_SUITE_P(
    Encodings, LoadedFormat,
    ::testing::Values(
        FormatCase{"pcm_24", FormatRecord({.bits = 24}),
                   SignedSamples({0, 0x7FFFFF, -0x800000, 0xC000, -0xC000, 0x400000, 0}, 3)},
        FormatCase{"pcm_32", FormatRecord({.bits = 32}), kSigned32Levels},
        FormatCase{"float", FormatRecord({.bits = 32, .tag = 3}), kFloatLevels},
        FormatCase{"extensible_pcm_8", ExtensibleFormatRecord({.bits = 8}, 1, 8), kHeardLevels},
        FormatCase{"extensible_pcm_16", ExtensibleFormatRecord({.bits = 16}, 1, 16),
                   SignedSamples({0, 32767, -32768, 0xC0, -0xC0, 0x4000, 0}, 2)},
        FormatCase{"extensible_24_valid_bits_in_32", ExtensibleFormatRecord({.bits = 32}, 1, 24), kSigned32Levels},
        FormatCase{"extensible_float", ExtensibleFormatRecord({.bits = 32}, 3, 32), kFloatLevels},
        FormatCase{"extensible_float_stereo_mixed_down", ExtensibleFormatRecord({.channels = 2, .bits = 32}, 3, 32),
                   [] {
                       Bytes both;
                       for (size_t i = 0; i < kFloatLevels.size(); i += 4)
                           for (int channel = 0; channel < 2; ++channel)
                               both.insert(both.end(), kFloatLevels.begin() + i, kFloatLevels.begin() + i + 4);
                       return both;
                   }()}),
    [](const auto& info) { return info.param.name; });

// The same levels in a 16-bit Mixer at 48 kHz: three quarters of an 8-bit step are 192.
TEST_F(MixerFormats, ASixteenBitMixerHearsTheLevelsInSixteenBits) {
    const Bytes levels = SignedSamples({0, 32767, -32768, 192, -192, 16384, 0}, 2);
    for (const auto& [name, image] :
         {std::pair{"float", Image(FormatRecord({.rate = 48000, .bits = 32, .tag = 3}), kFloatLevels)},
          std::pair{"pcm_32", Image(FormatRecord({.rate = 48000, .bits = 32}), kSigned32Levels)}}) {
        Mixer mixer({.rate = 48000, .bits = 16});
        const sonomerge::Wave wave = mixer.load(Write(image));
        ASSERT_EQ(wave.size(), levels.size()) << name;
        Bytes expected = levels;
        expected.resize(levels.size() + 100, 0);
        EXPECT_EQ(Heard(mixer, wave), expected) << name;
    }
}

TEST_F(MixerFormats, AWaveAtAnotherRateIsResampledToTheExactRatio) {
    Mixer mixer;
    const Bytes samples(4800 * 4, 0x10);  // 0.1 s of 16-bit stereo at 48 kHz
    const sonomerge::Wave wave = mixer.load(Write(WavImage({.channels = 2, .rate = 48000, .bits = 16}, samples)));
    EXPECT_EQ(wave.size(), size_t(ExactFrames(4800, 48000, 11025)));
    EXPECT_EQ(wave.size(), 1103u);  // 1,102.5 rounded
}

// The classic entries' conversion, byte for byte, from a classic session beside the Mixer.
TEST_F(MixerFormats, OnRequestRatesChangeByWholeFactorsAsInTheClassicEntries) {
    Mixer mixer({.wholeFactorRates = true});
    Bytes samples = Pattern(9601, 3);  // 16-bit stereo at 48 kHz, with a half frame at the end
    const std::string path = Write(WavImage({.channels = 2, .rate = 48000, .bits = 16}, samples));
    const sonomerge::Wave wave = mixer.load(path);
    const hMixSession classic = StartSession();
    MixWave* classicWave = SonomergeOpenWave(classic, path.c_str(), nullptr, OpenFromFile);
    const Bytes classicSamples(classicWave->header.data, classicWave->header.data + classicWave->header.bufferLength);
    SonomergeFreeWave(classic, classicWave);
    EXPECT_EQ(classicSamples.size(), 600u);  // four frames averaged into one: 48,000 taken for 44,100
    ASSERT_EQ(wave.size(), classicSamples.size());
    EXPECT_TRUE(SameStream(Heard(mixer, wave), ExpectedStream(700).PlayWhole(0, classicSamples).Result()));
}

// The floor holds for the exact ratio only: the classic rule repeats frames and keeps every rate.
TEST_F(MixerFormats, TheLowestResampledRateIsLoadedAndBelowItOnlyWholeFactorsAre) {
    const Bytes samples = Pattern(100);
    EXPECT_EQ(Mixer().load(Write(WavImage({.rate = 1000}, samples))).size(), 1103u);  // 1,102.5 rounded
    EXPECT_THROW(Mixer().load(Write(WavImage({.rate = 999}, samples))), Error);
    // Each frame repeated 58 times: 11,025 / 188 to the whole factor.
    EXPECT_EQ(Mixer({.wholeFactorRates = true}).load(Write(WavImage({.rate = 188}, samples))).size(), 5800u);
}

struct RefusedCase {
    const char* name;
    Bytes image;
    Errc code;
    std::string message;  // after the file's name; libsndfile's own words after kDamaged
};
std::ostream& operator<<(std::ostream& out, const RefusedCase& c) { return out << c.name; }

class RefusedFormat : public MixerFormats, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedFormat, RaisesItsCodeNamingTheFileAndWhatWasFound) {
    const RefusedCase& c = GetParam();
    Mixer mixer;
    const std::string path = Write(c.image);
    try {
        mixer.load(path);
        FAIL() << "no failure";
    } catch (const Error& error) {
        EXPECT_EQ(error.code(), c.code) << error.what();
        const std::string expected = path + ": " + c.message;
        EXPECT_EQ(std::string(error.what()).substr(0, expected.size()), expected);
    }
}

const std::string kDamaged = "The file is damaged: ";
const Bytes kSome = Bytes(96, 1);

Bytes ExtensibleCut(size_t bytes, std::optional<uint32_t> claimed = std::nullopt) {
    const Bytes format = ExtensibleFormatRecord({.bits = 16}, 1, 16);
    return Riff("WAVE", {Chunk("data", kSome), Chunk("fmt ", Bytes(format.begin(), format.begin() + bytes), claimed)});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedFormat,
    ::testing::Values(
        RefusedCase{"adpcm_without_its_coefficients", WavImage({.bits = 4, .tag = 2}, kSome), Errc::BadWave, kDamaged},
        RefusedCase{"extensible_adpcm_without_its_coefficients",
                    Image(ExtensibleFormatRecord({.bits = 4}, 2, 4), kSome), Errc::BadWave, kDamaged},
        RefusedCase{"six_channels", Image(ExtensibleFormatRecord({.channels = 6, .bits = 16}, 1, 16), kSome),
                    Errc::UnsupportedFormat, "Cannot load a sound of 6 channels: a Mixer loads mono or stereo"},
        RefusedCase{"rate_zero", WavImage({.rate = 0, .bits = 24}, kSome), Errc::BadWave, kDamaged},
        RefusedCase{"rates_too_far_apart", WavImage({.rate = 2822401}, kSome), Errc::UnsupportedFormat,
                    "Cannot resample a wave of 2822401 samples per second to 11025: the rates are more than 256 "
                    "times apart"},
        // 1 MiB at this rate would be 93 minutes of output at 48 kHz.
        RefusedCase{"rate_below_the_resampled_floor", WavImage({.rate = 188}, kSome), Errc::UnsupportedFormat,
                    "Cannot resample a wave of 188 samples per second: a Mixer resamples rates of 1000 and above"},
        RefusedCase{"extensible_without_its_extension", ExtensibleCut(18), Errc::BadWave, kDamaged},
        RefusedCase{"extensible_cut_by_the_end_of_the_file", ExtensibleCut(30, 40), Errc::BadWave, kDamaged}),
    [](const auto& info) { return info.param.name; });

// What libsndfile reads as the samples it can make sense of, though the record is odd.
TEST_F(MixerFormats, OddButReadableRecordsAreLoaded) {
    for (const auto& [name, image] :
         {std::pair{"pcm_20_bits", WavImage({.bits = 20}, kSome)},
          std::pair{"extensible_ambisonic_pcm",
                    [] {
                        Bytes format = ExtensibleFormatRecord({.bits = 16}, 1, 16);
                        const uint8_t guid[] = {0x01, 0x00, 0x00, 0x00, 0x21, 0x07, 0xD3, 0x11,
                                                0x86, 0x44, 0xC8, 0xC1, 0xCA, 0x00, 0x00, 0x00};
                        std::copy(std::begin(guid), std::end(guid), format.end() - 16);
                        return Image(format, kSome);
                    }()},
          std::pair{"extension_size_too_small", Image(ExtensibleFormatRecord({.bits = 16}, 1, 16, 10), kSome)},
          std::pair{"more_valid_bits_than_the_container", Image(ExtensibleFormatRecord({.bits = 16}, 1, 24), kSome)}}) {
        Mixer mixer;
        EXPECT_GT(mixer.load(Write(image)).size(), 0u) << name;
    }
}

}  // namespace
