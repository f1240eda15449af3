// Plays queued behind an endless one wait while it sounds; once it is stopped or its wave freed
// they are placed as if they had been queued then: heard, announced, their nodes given back.
#include <gtest/gtest.h>

#include <vector>

#include "sonomerge/mixer.h"
#include "tests/mixer/playing_fixture.h"

namespace {

using namespace sonomerge;
using namespace testing_support;

// Without a ramp: a stop drops the play at the frame where it applies.
const MixerOptions Offline{.offline = true, .rampMs = 0};
const PlayOptions Endless{.loops = PlayOptions::endless};

const Bytes Loop = Pattern(300, 3), B = Pattern(500, 40), Head = Pattern(3000, 1);

void Append(Bytes& to, const Bytes& part) { to.insert(to.end(), part.begin(), part.end()); }

using BehindEndless = OfflineMixerTest;

struct StopCase {
    const char* name;
    PlayOptions behind;
    std::size_t startsAt;  // where the play behind is heard once the endless one is stopped
};
void PrintTo(const StopCase& c, std::ostream* os) { *os << c.name; }

class StopOfEndless : public OfflineMixerTest, public ::testing::WithParamInterface<StopCase> {};

// 2,205 frames are 200 ms: the stop is heard from there, and the play behind starts there.
TEST_P(StopOfEndless, LetsThePlayBehindItSoundAsIfQueuedThen) {
    const StopCase& c = GetParam();
    Mixer mixer(Offline);
    const sonomerge::Wave loop = LoadSamples(mixer, Loop), b = LoadSamples(mixer, B);
    Play endless = mixer.play(0, loop, Endless);
    Bytes heard = RenderBytes(mixer, 2205);
    std::vector<uint64_t> completed;
    Play behind = mixer.play(0, b, c.behind, [&](int) { completed.push_back(mixer.renderedFrames()); });
    EXPECT_FALSE(mixer.busy());  // it waits for the endless play
    endless.stop();
    EXPECT_TRUE(mixer.busy());
    Append(heard, RenderBytes(mixer, 12288 - 2205));
    ExpectedStream expected(12288);
    const std::size_t stopped = 2205;
    for (std::size_t at = 0; at < stopped; at += Loop.size()) expected.Add(at, Loop, 0, stopped - at);
    EXPECT_TRUE(SameStream(heard, expected.PlayWhole(c.startsAt, B).Result()));
    ASSERT_EQ(completed.size(), 1u);
    EXPECT_FALSE(behind.active());
    EXPECT_FALSE(mixer.busy());
    EXPECT_FALSE(mixer.sounding());
}

const StopCase stopCases[] = {
    {"Once", {}, 2205},
};
INSTANTIATE_TEST_SUITE_P(Cases, StopOfEndless, ::testing::ValuesIn(stopCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Without this the stranded plays held their nodes until the pool was full.
TEST_F(BehindEndless, StoppingEndlessPlaysOverAndOverNeverFillsThePool) {
    Mixer mixer(Offline);
    const sonomerge::Wave loop = LoadSamples(mixer, Loop), b = LoadSamples(mixer, B);
    int completions = 0;
    for (int round = 0; round < 2 * NodePoolSize; ++round) {
        Play endless = mixer.play(0, loop, Endless);
        RenderBytes(mixer, 100);
        mixer.play(0, b, {}, [&](int) { ++completions; });
        endless.stop();
        RenderBytes(mixer, 2048);
    }
    RenderBytes(mixer, 8192);
    EXPECT_EQ(completions, 2 * NodePoolSize);
    EXPECT_FALSE(mixer.busy());
}

// A play behind a finite one behind the endless one starts where the finite one ends; one
// behind a second endless play waits for that one in turn.
TEST_F(BehindEndless, EachStopPlacesTheNextInItsQueue) {
    Mixer mixer(Offline);
    const sonomerge::Wave head = LoadSamples(mixer, Head), loop = LoadSamples(mixer, Loop),
                          second = LoadSamples(mixer, Loop), b = LoadSamples(mixer, B);
    mixer.play(0, head, {});
    Play first = mixer.play(0, loop, Endless);
    Play then = mixer.play(0, second, Endless);
    int completions = 0;
    mixer.play(0, b, {}, [&](int) { ++completions; });
    Bytes heard = RenderBytes(mixer, 2205);
    first.stop();  // while the head sounds: the second endless play starts behind it
    Append(heard, RenderBytes(mixer, 4500 - 2205));
    EXPECT_EQ(completions, 0);
    EXPECT_FALSE(mixer.busy());
    EXPECT_TRUE(mixer.sounding());
    ExpectedStream expected(4500);
    expected.PlayWhole(0, Head);
    for (std::size_t at = Head.size(); at < 4500; at += Loop.size()) expected.Add(at, Loop);
    EXPECT_TRUE(SameStream(heard, expected.Result()));
    then.stop();
    RenderBytes(mixer, 8192);
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(mixer.sounding());
}

// Freeing the endless play's wave silences it from the next frame mixed, and the play behind it
// starts there.
TEST_F(BehindEndless, FreeingTheEndlessWaveLetsThePlayBehindItSound) {
    Mixer mixer(Offline);
    sonomerge::Wave loop = LoadSamples(mixer, Loop);
    const sonomerge::Wave b = LoadSamples(mixer, B);
    mixer.play(0, loop, Endless);
    Bytes heard = RenderBytes(mixer, 2205);
    int completions = 0;
    Play behind = mixer.play(0, b, {}, [&](int) { ++completions; });
    loop.reset();
    Append(heard, RenderBytes(mixer, 12288 - 2205));
    ExpectedStream expected(12288);
    for (std::size_t at = 0; at < 2205; at += Loop.size()) expected.Add(at, Loop, 0, 2205 - at);
    EXPECT_TRUE(SameStream(heard, expected.PlayWhole(2205, B).Result()));
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(behind.active());
}

using ClassicBehindEndless = PlayingMixerTest;

// The classic entries alike: the play behind the freed endless wave is heard after the blocks
// already on the device, which keep their bytes, and its notice is posted.
TEST_F(ClassicBehindEndless, FreeingTheEndlessWaveLetsThePlayBehindItSound) {
    Start();
    MixWave* loop = Wave(Loop);
    MixWave* b = Wave(B);
    Play(0, loop, 0, LoopForever);
    Bytes heard = Run(500);
    Play(0, b, PlayImmediate, 0, true);
    Forget(loop);
    SonomergeFreeWave(session_, loop);
    Append(heard, Run(10000 - 500));
    ExpectedStream expected(10000);
    for (std::size_t at = 0; at < 6144; at += Loop.size()) expected.Add(at, Loop, 0, 6144 - at);
    EXPECT_TRUE(SameStream(heard, expected.Play(6144, B).Result()));
    ASSERT_EQ(Notices().size(), 1u);
    EXPECT_EQ(Notices()[0].wave, b);
    EXPECT_TRUE(Queue(0).empty());
}

}  // namespace
