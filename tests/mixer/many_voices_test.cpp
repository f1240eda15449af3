// A Mixer with more channels and plays than the classic eight and 100, offline: many plays at
// once summed by the one rule, the pool's limit at the count asked for, the any-channel choice
// across many channels, and channel numbers up to the count.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "sonomerge/mixer.h"
#include "tests/mixer/playing_fixture.h"

namespace {

using namespace sonomerge;
using namespace testing_support;

// A pattern brought towards silence by shift: many quiet waves sum within full scale, where a
// clamp of a part of the sum would show.
Bytes Quieter(const Bytes& pattern, int shift) {
    Bytes quiet(pattern.size());
    for (size_t i = 0; i < pattern.size(); ++i) quiet[i] = uint8_t(128 + ((pattern[i] - 128) >> shift));
    return quiet;
}

using ManyVoices = OfflineMixerTest;

// 32 plays started together on 32 channels, of 32 lengths so that the count that sounds falls
// one by one; the first eight loud, so that their sum alone passes full scale and the others
// bring it back. Rendered in pieces across the plays' ends.
TEST_F(ManyVoices, ThirtyTwoPlaysAreSummedAndClampedOnce) {
    constexpr int Count = 32;
    Mixer mixer({.channels = Count, .offline = true, .channelCount = Count});
    std::vector<Bytes> samples;
    ExpectedStream expected(4000);
    for (int k = 0; k < Count; ++k) {
        const Bytes pattern = Pattern(size_t(1000 + 61 * k), uint32_t(k + 1));
        samples.push_back(k < 8 ? Bytes(pattern.size(), 250) : Quieter(pattern, 2));
        if (k >= 8 && k < 16)
            for (uint8_t& s : samples.back()) s = uint8_t(s - 100);
        expected.PlayWhole(0, samples.back());
    }
    std::vector<sonomerge::Wave> waves;
    for (const Bytes& wave : samples) waves.push_back(LoadSamples(mixer, wave));
    for (int k = 0; k < Count; ++k) {
        const Play play = mixer.play(k, waves[size_t(k)], {.wait = k + 1 < Count});
        ASSERT_EQ(play.channel(), k);
    }
    Bytes heard;
    for (const std::size_t piece : {777u, 1024u, 1u, 2198u}) {
        const Bytes part = RenderBytes(mixer, piece);
        heard.insert(heard.end(), part.begin(), part.end());
    }
    EXPECT_TRUE(SameStream(heard, expected.Result()));
    EXPECT_FALSE(mixer.busy());
}

// The pool holds what was asked for, its last node included (past the 256 that a handle's
// index once named), and no more; each handle names its own play.
class PlayLimit : public ManyVoices, public ::testing::WithParamInterface<int> {};

TEST_P(PlayLimit, OneMoreThanTheCountRaisesPoolFull) {
    const int limit = GetParam();
    Mixer mixer({.offline = true, .maxPlays = limit});
    const sonomerge::Wave wave = LoadSamples(mixer, Pattern(64));
    std::vector<Play> held;
    for (int i = 0; i < limit; ++i) held.push_back(mixer.play(i % 8, wave, {.wait = true}));
    try {
        mixer.play(0, wave);
        FAIL() << "no failure";
    } catch (const Error& error) {
        EXPECT_EQ(error.code(), Errc::PoolFull);
        EXPECT_EQ(std::string(error.what()), "All " + std::to_string(limit) +
                                                 " plays a Mixer can hold are queued or held: one must end or be "
                                                 "stopped first");
    }
    held.back().stop();
    for (size_t i = 0; i + 1 < held.size(); ++i) ASSERT_TRUE(held[i].active()) << "play " << i;
    EXPECT_NO_THROW(mixer.play(0, wave));
}

INSTANTIATE_TEST_SUITE_P(Counts, PlayLimit, ::testing::Values(1, 257, 4096));

// Every idle channel is taken in turn, and then the least recently asked for, across all 64.
TEST_F(ManyVoices, AnyChannelTakesEachOfManyChannelsInTurn) {
    constexpr int Count = 64;
    Mixer mixer({.channels = Count, .offline = true, .channelCount = Count});
    const sonomerge::Wave wave = LoadSamples(mixer, Pattern(4000));
    std::vector<int> chosen, expected;
    for (int i = 0; i < Count; ++i) {
        chosen.push_back(mixer.play(0, wave, {.anyChannel = true}).channel());
        expected.push_back(i);
    }
    EXPECT_EQ(chosen, expected);
    mixer.play(5, wave);  // now the most recent: channel 0 is the least
    EXPECT_EQ(mixer.play(0, wave, {.anyChannel = true}).channel(), 0);
    EXPECT_EQ(mixer.play(0, wave, {.anyChannel = true}).channel(), 1);
    EXPECT_EQ(mixer.play(0, wave, {.anyChannel = true}).channel(), 2);
}

// Channels past the ones opened at the start are the program's to open, up to the count.
TEST_F(ManyVoices, ChannelsUpToTheCountOpenAndNoneBeyond) {
    Mixer mixer({.offline = true, .channelCount = 200});
    const sonomerge::Wave wave = LoadSamples(mixer, Pattern(64));
    EXPECT_EQ(FailureOf([&] { mixer.play(199, wave); }), "The specified channel was not open");
    mixer.open(199);
    EXPECT_EQ(mixer.play(199, wave).channel(), 199);
    EXPECT_EQ(FailureOf([&] { mixer.open(200); }), "Invalid channel number");
    EXPECT_EQ(FailureOf([&] { mixer.play(200, wave); }), "Invalid channel number");
}

}  // namespace
