// Under "Remix" 2 a batch of requests that needs a re-mix moves its last play behind the queued
// blocks. A last play that is already due later must keep its place: found by the mixer soak.
#include <gtest/gtest.h>

#include "tests/mixer/playing_fixture.h"

namespace {

using namespace sonomerge;
using namespace testing_support;

class DeferPlacement : public PlayingMixerTest {
protected:
    void SetUp() override { Start("[default]\nRemix=2\n"); }

    // A waiting request that starts in the past makes the next placement call the re-mix.
    void QueueImmediateWaitingRequest() { Play(1, Wave(Pattern(300, 9)), PlayImmediate | PlayWait); }
};

TEST_F(DeferPlacement, APlayBehindItsChannelsLastPlayIsNotPulledForward) {
    const Bytes a = Pattern(20000, 1), b = Pattern(700, 5);
    Play(0, Wave(a));
    Bytes heard = Run(500);
    QueueImmediateWaitingRequest();
    Play(0, Wave(b));
    ASSERT_EQ(Queue(0).size(), 2u);
    EXPECT_EQ(Queue(0)[1]->startPosition, Queue(0)[0]->endPosition);
    const Bytes rest = Run(24500);
    heard.insert(heard.end(), rest.begin(), rest.end());
    EXPECT_TRUE(SameStream(heard, ExpectedStream(25000).Play(0, a).Play(19999, b).Result()));
}

TEST_F(DeferPlacement, APlayBehindAnEndlessPlayStillNeverSounds) {
    const Bytes endless = Pattern(300, 1);
    Play(0, Wave(endless), 0, LoopForever);
    Bytes heard = Run(500);
    QueueImmediateWaitingRequest();
    Play(0, Wave(Constant(100, 255)));
    ASSERT_EQ(Queue(0).size(), 2u);
    EXPECT_EQ(Queue(0)[1]->startPosition, MAXINT);
    EXPECT_EQ(Queue(0)[1]->endPosition, MAXINT);
    const Bytes rest = Run(9500);
    heard.insert(heard.end(), rest.begin(), rest.end());
    for (size_t i = 0; i < heard.size(); ++i) ASSERT_EQ(heard[i], endless[i % 300]) << i;
}

}  // namespace
