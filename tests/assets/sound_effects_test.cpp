// The sound effects in dat/, in the formats chosen to exercise the mixer's conversion.
#include "test_files.h"
#include "wav_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

// The expected header values of one file in dat/; the length and loudness limits are the same for
// all of them.
struct EffectCase {
    std::string file;
    int rate;
    int bits;
    int channels;
};

// Lets Google Test show the file name in its listings instead of the raw bytes of the struct.
void PrintTo(const EffectCase& effect, std::ostream* out) { *out << effect.file; }

class SoundEffectTest : public testing::TestWithParam<EffectCase> {
protected:
    // When the file does not parse, the fatal failure skips the test body, so the tests can
    // dereference wav_ freely.
    void SetUp() override {
        wav_ = parseWav(readAll((binDir() / "dat" / GetParam().file).string()));
        ASSERT_TRUE(wav_) << GetParam().file << " is missing or not 8/16-bit PCM WAV";
    }
    std::optional<WavFile> wav_;
};

TEST_P(SoundEffectTest, HasItsFormatAndLength) {
    EXPECT_EQ(wav_->rate, GetParam().rate);
    EXPECT_EQ(wav_->bits, GetParam().bits);
    EXPECT_EQ(wav_->channels, GetParam().channels);
    EXPECT_GE(wav_->seconds(), 0.1);
    EXPECT_LE(wav_->seconds(), 1.5);
}

TEST_P(SoundEffectTest, IsAudibleAndNeverClips) {
    // The largest distance from zero in any channel, on the -1 to 1 scale of parseWav.
    double peak = 0;
    for (const auto& channel : wav_->samples)
        for (double sample : channel) peak = std::max(peak, std::abs(sample));
    EXPECT_GT(peak, 0.2) << "too quiet to hear";
    // Headroom below full scale; the 8-bit conversion keeps only the high byte.
    EXPECT_LT(peak, 0.96);
}

TEST_P(SoundEffectTest, StartsAndEndsInSilenceSoItDoesNotClick) {
    // Whole samples, rounded down: 11 at a rate of 11025 and 44 at 44100.
    const auto edge = static_cast<std::size_t>(wav_->rate / 1000);  // one millisecond
    for (const auto& channel : wav_->samples) {
        // Keeps the first and the last millisecond apart and the indexes below inside the channel.
        ASSERT_GT(channel.size(), 2 * edge);
        // 1 / 128 is one step of an 8-bit sample, so such a file may start at 127, 128 or 129.
        EXPECT_LE(std::abs(channel.front()), 1.0 / 128);
        EXPECT_LE(std::abs(channel.back()), 1.0 / 128);
        for (std::size_t i = 0; i < edge; ++i) {
            EXPECT_LE(std::abs(channel[i]), 0.05) << "sample " << i;
            // Counts backwards from the last sample, which is i = 0.
            EXPECT_LE(std::abs(channel[channel.size() - 1 - i]), 0.05) << "sample " << i << " from the end";
        }
    }
}

// Drops the extension, since a test name cannot contain a dot: 1.wav becomes wav_1.
std::string caseName(const testing::TestParamInfo<EffectCase>& info) {
    return "wav_" + info.param.file.substr(0, info.param.file.find('.'));
}

// Together the files cover three sample rates, 8 and 16 bits, and one and two channels, with both
// widths in mono and in stereo.
INSTANTIATE_TEST_SUITE_P(AllEffects, SoundEffectTest,
                         testing::Values(EffectCase{"1.wav", 11025, 8, 1}, EffectCase{"bye.wav", 22050, 16, 1},
                                         EffectCase{"nya.wav", 44100, 16, 2}, EffectCase{"pi.wav", 11025, 8, 1},
                                         EffectCase{"2.wav", 44100, 16, 2}, EffectCase{"nn.wav", 22050, 8, 1},
                                         EffectCase{"kya.wav", 22050, 16, 2}, EffectCase{"gara.wav", 44100, 16, 1},
                                         EffectCase{"ken.wav", 44100, 8, 2}, EffectCase{"get.wav", 22050, 16, 2}),
                         caseName);

}  // namespace
