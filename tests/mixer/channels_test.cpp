// Channels and play requests.
#include <gtest/gtest.h>

#include "tests/mixer/playing_fixture.h"

namespace {

using namespace sonomerge;
using namespace testing_support;

using Channels = PlayingMixerTest;

// The dropped play gives up its node, and the blocks already mixed with it are mixed anew from
// frame 500: of its 20,000 bytes only the first 500 are heard, and the new wave follows without a
// gap.
TEST_F(Channels, ReplaceDropsTheQueuedPlaysAndIsHeardAtOnce) {
    Start();
    const Bytes a = Pattern(20000, 1), b = Pattern(300, 5);
    Play(0, Wave(a));
    Bytes heard = Run(500);
    Play(0, Wave(b), PlayReplace | PlayImmediate);  // without PlayImmediate it starts behind the queued blocks
    ASSERT_EQ(Queue(0).size(), 1u);
    const Bytes rest = Run(3000);
    heard.insert(heard.end(), rest.begin(), rest.end());
    EXPECT_TRUE(SameStream(heard, ExpectedStream(3500).Add(0, a, 0, 500).Play(500, b).Result()));
}

// Under "Remix" 2 a replace without PlayImmediate leaves the queued blocks as they are, so the
// dropped play is still heard up to 6144 and its successor starts there.
TEST_F(Channels, ReplaceUnderDeferWaitsForTheQueuedBlocks) {
    Start("[default]\nRemix=2\n");
    const Bytes a = Pattern(20000, 1), b = Pattern(300, 5);
    Play(0, Wave(a));
    Bytes heard = Run(500);
    Play(0, Wave(b), PlayReplace);
    const Bytes rest = Run(7500);
    heard.insert(heard.end(), rest.begin(), rest.end());
    EXPECT_TRUE(SameStream(heard, ExpectedStream(8000).Add(0, a, 0, 6144).Play(6144, b).Result()));
}

// A PlayWait request is held outside its channel's queue until a request without the flag comes,
// here one on another channel. The first wave then takes position 0 and ends at 0 + 700 - 1 = 699,
// which is where the second starts.
TEST_F(Channels, WaitingRequestsArePlacedInRequestOrderByTheNextRequest) {
    Start();
    const Bytes a = Pattern(700, 1), b = Pattern(400, 2), c = Pattern(900, 3);
    Play(0, Wave(a), PlayWait);
    Play(0, Wave(b), PlayWait);
    // 128 is silence in unsigned 8-bit samples.
    EXPECT_EQ(Run(500), Bytes(500, 128));
    EXPECT_TRUE(Queue(0).empty());
    Play(1, Wave(c));
    ASSERT_EQ(Queue(0).size(), 2u);
    EXPECT_EQ(Queue(0)[0]->startPosition, 0);
    EXPECT_EQ(Queue(0)[1]->startPosition, 699);
    EXPECT_TRUE(SameStream(Run(2048), ExpectedStream(2048).Play(0, a).Play(699, b).Play(0, c).Result()));
}

TEST_F(Channels, WaitingRequestsGetOneRemixWithTheLastRequest) {
    // Under "Remix" 2 only the last request is moved behind the queued blocks; the waiting
    // ones keep the position they were given and are heard from the blocks' end on.
    Start("[default]\nRemix=2\nGoodWavePos=1\n");
    const Bytes background = Pattern(20000, 1), w = Pattern(8000, 2), c = Pattern(800, 3);
    Play(0, Wave(background));
    Bytes heard = Run(1000);
    Play(1, Wave(w), PlayImmediate | PlayWait);
    Play(2, Wave(c), PlayImmediate);
    // The waiting play keeps 1000, the position of its request, but the blocks up to 6144 are not
    // mixed again. Its first 6144 - 1000 = 5144 bytes are therefore lost, and 8000 - 5144 - 1 =
    // 2855 remain to be heard.
    EXPECT_EQ(Queue(1)[0]->startPosition, 1000);
    EXPECT_EQ(Queue(2)[0]->startPosition, 6144);
    const Bytes rest = Run(9000);
    heard.insert(heard.end(), rest.begin(), rest.end());
    EXPECT_TRUE(SameStream(
        heard, ExpectedStream(10000).Play(0, background).Add(6144, w, 5144, 8000 - 5144 - 1).Play(6144, c).Result()));
}

// MAXINT as a start position means not while the endless play lasts; the second play still
// occupies its place in the queue. Its samples are a constant 255, so any of them in the mix would
// show as a departure from the 300-byte pattern.
TEST_F(Channels, PlayBehindAnEndlessPlayNeverSounds) {
    Start();
    const Bytes endless = Pattern(300, 1);
    Play(0, Wave(endless), 0, LoopForever);
    Play(0, Wave(Constant(100, 255)));
    ASSERT_EQ(Queue(0).size(), 2u);
    EXPECT_EQ(Queue(0)[1]->startPosition, MAXINT);
    EXPECT_EQ(Queue(0)[1]->endPosition, MAXINT);
    const Bytes heard = Run(10000);
    for (size_t i = 0; i < heard.size(); ++i) ASSERT_EQ(heard[i], endless[i % 300]) << i;
}

// 65534 loops make 65535 passes of 60,000 bytes, 3,932,100,000 in all and more than an int32_t
// holds, so the end is capped at MAXINT instead of wrapping to a negative position. 100 loops make
// 101 passes, 6,060,000 bytes, and keep their exact end.
TEST_F(Channels, EndPositionsBeyondThirtyTwoBitsAreHeldAsNever) {
    Start();
    MixWave* wave = Wave(Pattern(60000));
    Play(0, wave, 0, 65534);
    EXPECT_EQ(Queue(0)[0]->endPosition, MAXINT);
    Play(1, wave, 0, 100);
    EXPECT_EQ(Queue(1)[0]->endPosition, Queue(1)[0]->startPosition + 101 * 60000 - 1);
}

struct AnyChannelCase {
    const char* name;
    // Bit n stands for channel n; a clear bit has that channel closed before the tested request.
    uint8_t openMask;
    std::vector<int> busyInRequestOrder;  // each gets a long play
    // Expected in params.channel after the call, also when the play is refused.
    int chosen;
    const char* failure;  // null when the play succeeds
    // Set before the busy plays, so their stamps count on from this value.
    int32_t counterBefore = 0;
};

// GoogleTest finds this overload by argument lookup and prints the name instead of the struct's
// bytes.
void PrintTo(const AnyChannelCase& c, std::ostream* os) { *os << c.name; }

class AnyChannel : public PlayingMixerTest, public ::testing::WithParamInterface<AnyChannelCase> {};

// Each request raises the session's counter and stamps its channel with the new value, so the busy
// plays give the channels a known order of age. The request under test then looks for the lowest
// stamp.
TEST_P(AnyChannel, ChoosesTheLeastRecentlyRequestedOpenChannel) {
    const AnyChannelCase& c = GetParam();
    Start();
    EngineProbe::PlayCounter(*session_) = c.counterBefore;
    MixWave* longWave = Wave(Pattern(30000));
    for (int channel : c.busyInRequestOrder) Play(channel, longWave);
    // Closing comes after the busy plays because a play on a closed channel is refused.
    for (int channel = 0; channel < ChannelCountMax; ++channel)
        if (!(c.openMask & (1 << channel))) SonomergeCloseChannel(session_, channel, 0);
    MixPlayParams params;
    params.session = session_;
    // No case expects channel 6, so a match below shows that the call wrote its choice over this
    // field.
    params.channel = 6;
    params.wave = Wave(Pattern(100));
    params.flags = PlayAnyChannel;
    // Read after the busy plays, so the step of one checked below belongs to the tested request
    // alone.
    const int32_t counter = EngineProbe::PlayCounter(*session_);
    const std::string failure = FailureOf([&] { SonomergePlay(&params); });
    EXPECT_EQ(failure, c.failure ? c.failure : "no failure");
    EXPECT_EQ(params.channel, c.chosen);
    // A request refused because its channel is closed counts and stamps too.
    EXPECT_EQ(EngineProbe::PlayCounter(*session_), counter + 1);
    EXPECT_EQ(EngineProbe::Stamp(*session_, c.chosen), counter + 1);
}

// With the order 3, 1, 4, 0, ... channel 3 holds stamp 1, the lowest. Channels never asked for
// tie, and the lower number wins. Channel 0, when closed with the lowest stamp, is still chosen
// and the play fails. In the wrapped case channel 0 gets 2147483647 and channel 1 gets
// -2147483648, so the signed comparison picks channel 1 although channel 0 was asked earlier.
INSTANTIATE_TEST_SUITE_P(
    Cases, AnyChannel,
    ::testing::Values(
        AnyChannelCase{"all_busy_lowest_stamp", 0xFF, {3, 1, 4, 0, 5, 2, 7, 6}, 3, nullptr},
        AnyChannelCase{"channel_0_idle", 0xFF, {1, 2}, 0, nullptr},
        AnyChannelCase{"equal_stamps_lower_channel", 0xFF, {0}, 1, nullptr},
        AnyChannelCase{
            "closed_channel_0_with_lowest_stamp", 0xFE, {1, 2, 3, 4, 5, 6, 7}, 0, "The specified channel was not open"},
        // The count wraps in 32 bits: the request after 2147483647 is stamped -2147483648.
        AnyChannelCase{"counter_wrapped", 0xFF, {0, 1, 2, 3, 4, 5, 6, 7}, 1, nullptr, MAXINT - 1}),
    [](const auto& info) { return info.param.name; });

struct PlayFailureCase {
    const char* name;
    // Gets both arguments because some cases spoil the request and others the session. A plain
    // function pointer is enough, as the lambdas capture nothing.
    void (*prepare)(hMixSession session, MixPlayParams& params);
    const char* message;
};

void PrintTo(const PlayFailureCase& c, std::ostream* os) { *os << c.name; }

class PlayRefused : public PlayingMixerTest, public ::testing::WithParamInterface<PlayFailureCase> {};

// The request is valid until prepare changes it, so the message can only come from that change.
// The checks must run before a node is taken: a refusal after that point would have to give the
// node back, or the pool would shrink with every failed play.
TEST_P(PlayRefused, BeforeTakingANode) {
    Start();
    MixPlayParams params;
    params.session = session_;
    params.wave = Wave(Pattern(100));
    GetParam().prepare(session_, params);
    EXPECT_EQ(FailureOf([&] { SonomergePlay(&params); }), GetParam().message);
    EXPECT_EQ(FreeNodeCount(), NodePoolSize);
    for (int channel = 0; channel < ChannelCountMax; ++channel) EXPECT_TRUE(Queue(channel).empty());
}

// The messages are compared in full, so a change of wording in the mixer has to be made here as
// well.
INSTANTIATE_TEST_SUITE_P(
    Messages, PlayRefused,
    ::testing::Values(
        PlayFailureCase{"no_wave", [](hMixSession, MixPlayParams& p) { p.wave = nullptr; },
                        "nil wave pointer passed to SonomergePlay!"},
        PlayFailureCase{"bad_session", [](hMixSession, MixPlayParams& p) { p.session = nullptr; },
                        "Invalid Session handle"},
        PlayFailureCase{"device_not_taken", [](hMixSession s, MixPlayParams&) { SonomergeActivate(s, false); },
                        "Wave device not allocated, call SonomergeActivate(hMixSession,TRUE)"},
        PlayFailureCase{"no_channel_open",
                        [](hMixSession s, MixPlayParams&) { SonomergeCloseChannel(s, 0, ChannelAll); },
                        "You must open a channel before you can play a wave"},
        PlayFailureCase{"channel_8", [](hMixSession, MixPlayParams& p) { p.channel = 8; }, "Invalid channel number"},
        PlayFailureCase{"channel_negative", [](hMixSession, MixPlayParams& p) { p.channel = -1; },
                        "Invalid channel number"},
        PlayFailureCase{"closed_channel",
                        [](hMixSession s, MixPlayParams& p) {
                            SonomergeCloseChannel(s, 4, 0);
                            p.channel = 4;
                        },
                        "The specified channel was not open"}),
    [](const auto& info) { return info.param.name; });

TEST_F(Channels, NoParametersAreRefused) {
    Start();
    EXPECT_EQ(FailureOf([] { SonomergePlay(nullptr); }), "nil parameters pointer passed to SonomergePlay");
}

// The channel number is checked before the request is counted, so the counter stays at 0. A play
// on a valid but closed channel passes that check and is counted.
TEST_F(Channels, InvalidChannelCountsNoRequest) {
    Start();
    MixPlayParams params;
    params.session = session_;
    params.wave = Wave(Pattern(10));
    params.channel = 9;
    FailureOf([&] { SonomergePlay(&params); });
    EXPECT_EQ(EngineProbe::PlayCounter(*session_), 0);
}

// A waiting request already holds a node, though it is in no channel's queue yet. NodePoolSize of
// them empty the pool, and the next play finds none.
TEST_F(Channels, AHundredPlaysFitTheHundredAndFirstDoesNot) {
    Start();
    MixWave* wave = Wave(Pattern(100));
    for (int i = 0; i < NodePoolSize; ++i) Play(i % 8, wave, PlayWait);
    EXPECT_EQ(FailureOf([&] { Play(0, wave); }), "Not enough memory");
}

// The flush comes while blocks with the first wave are queued. Whatever it does to them, the 7,000
// bytes after frame 500 must continue that wave at its byte 500, with no jump or repeat.
TEST_F(Channels, FlushingAnIdleChannelChangesNothingHeard) {
    Start("[default]\nGoodWavePos=1\n");
    const Bytes a = Pattern(20000);
    Play(0, Wave(a));
    Bytes heard = Run(500);
    SonomergeFlushChannel(session_, 1, 0);
    const Bytes rest = Run(7000);
    heard.insert(heard.end(), rest.begin(), rest.end());
    EXPECT_TRUE(SameStream(heard, ExpectedStream(7500).Play(0, a).Result()));
}

struct FlushCase {
    const char* name;
    // Chooses between SonomergeCloseChannel and SonomergeFlushChannel; flags goes to whichever is
    // called.
    bool close;
    uint32_t flags;
    size_t heardUntil;  // the first play is heard up to here, then silence
};

void PrintTo(const FlushCase& c, std::ostream* os) { *os << c.name; }

class FlushAndClose : public PlayingMixerTest, public ::testing::WithParamInterface<FlushCase> {};

// Two plays are queued so that dropping just the one that sounds would be noticed.
TEST_P(FlushAndClose, DropTheQueuedPlays) {
    const FlushCase& c = GetParam();
    Start("[default]\nGoodWavePos=1\n");
    const Bytes a = Pattern(20000);
    MixWave* wave = Wave(a);
    Play(0, wave);
    Play(0, wave);
    Bytes heard = Run(500);
    if (c.close)
        SonomergeCloseChannel(session_, 0, c.flags);
    else
        SonomergeFlushChannel(session_, 0, c.flags);
    EXPECT_TRUE(Queue(0).empty());
    // The nodes are back as soon as the call returns, before the device has moved on.
    EXPECT_EQ(FreeNodeCount(), NodePoolSize);
    const Bytes rest = Run(9500);
    heard.insert(heard.end(), rest.begin(), rest.end());
    // A remix at the call ends the wave at 500. Without one, the blocks already queued play out
    // and it ends at 6144.
    EXPECT_TRUE(SameStream(heard, ExpectedStream(10000).Add(0, a, 0, c.heardUntil).Result()));
    EXPECT_EQ(session_->Channels().IsOpen(0), !c.close);
}

// A flush remixes unless FlushNoRemix is given; the closes leave the queued blocks alone, with or
// without ChannelAll.
INSTANTIATE_TEST_SUITE_P(Cases, FlushAndClose,
                         ::testing::Values(FlushCase{"flush_remixes_at_once", false, 0, 500},
                                           FlushCase{"flush_without_remix", false, FlushNoRemix, 6144},
                                           FlushCase{"close_never_remixes", true, 0, 6144},
                                           FlushCase{"flush_all", false, ChannelAll, 500},
                                           FlushCase{"close_all", true, ChannelAll, 6144}),
                         [](const auto& info) { return info.param.name; });

// Opening a single channel twice is an error, but ChannelAll accepts channels that are already
// open or closed. Closing or flushing a single channel requires it to be open.
TEST_F(Channels, ChannelRules) {
    Start();
    SonomergeCloseChannel(session_, 0, ChannelAll);
    SonomergeCloseChannel(session_, 0, ChannelAll);  // never fails on closed channels
    EXPECT_EQ(session_->Channels().OpenCount(), 0);
    EXPECT_EQ(FailureOf([&] { SonomergeCloseChannel(session_, 2, 0); }), "The specified channel was not open");
    EXPECT_EQ(FailureOf([&] { SonomergeFlushChannel(session_, 2, 0); }), "The specified channel was not open");
    EXPECT_EQ(FailureOf([&] { SonomergeFlushChannel(session_, 8, 0); }), "Invalid channel number");
    EXPECT_EQ(FailureOf([&] { SonomergeCloseChannel(session_, -1, 0); }), "Invalid channel number");
    SonomergeOpenChannel(session_, 3, ChannelSingle);
    EXPECT_EQ(FailureOf([&] { SonomergeOpenChannel(session_, 3, ChannelSingle); }),
              "The channel has already been opened");
    SonomergeOpenChannel(session_, 0, ChannelAll);
    EXPECT_EQ(session_->Channels().OpenCount(), 8);
    SonomergeCloseChannel(session_, 0, ChannelAll);
    // With ChannelCount the number is a count, not an index: 3 opens channels 0, 1 and 2 and
    // leaves 3 closed.
    SonomergeOpenChannel(session_, 3, ChannelCount);
    EXPECT_EQ(session_->Channels().OpenCount(), 3);
    EXPECT_TRUE(session_->Channels().IsOpen(2));
    EXPECT_FALSE(session_->Channels().IsOpen(3));
}

struct OpenFailureCase {
    const char* name;
    int32_t channel;
    int32_t mode;
    const char* message;
};

void PrintTo(const OpenFailureCase& c, std::ostream* os) { *os << c.name; }

class OpenRefused : public PlayingMixerTest, public ::testing::WithParamInterface<OpenFailureCase> {};

TEST_P(OpenRefused, WithItsMessage) {
    Start();
    // Starting with no channel open lets the count of 0 below prove that a refused call opened
    // none.
    SonomergeCloseChannel(session_, 0, ChannelAll);
    EXPECT_EQ(FailureOf([&] { SonomergeOpenChannel(session_, GetParam().channel, GetParam().mode); }),
              GetParam().message);
    EXPECT_EQ(session_->Channels().OpenCount(), 0);
}

// The numbers lie just outside what is accepted: channels -1 and 8, counts 0 and 9. An unknown
// mode and a negative one have different messages, "Invalid Flags" and "Invalid flag".
INSTANTIATE_TEST_SUITE_P(Messages, OpenRefused,
                         ::testing::Values(OpenFailureCase{"mode_3", 0, 3, "Invalid Flags"},
                                           OpenFailureCase{"single_8", 8, ChannelSingle, "Invalid channel number"},
                                           OpenFailureCase{"single_negative", -1, ChannelSingle,
                                                           "Invalid channel number"},
                                           OpenFailureCase{"count_0", 0, ChannelCount, "Invalid number of channels"},
                                           OpenFailureCase{"count_9", 9, ChannelCount, "Invalid number of channels"},
                                           OpenFailureCase{"negative_mode", 0, -1, "Invalid flag"}),
                         [](const auto& info) { return info.param.name; });

// Plays hold a pointer to their wave, so freeing it must take out the placed ones on all channels
// and the waiting one as well. Of five nodes only the one for the other wave stays in use.
TEST_F(Channels, FreeingAWaveRemovesEveryQueuedPlayOfIt) {
    Start();
    MixWave* wave = Wave(Pattern(5000, 1));
    MixWave* other = Wave(Pattern(5000, 2));
    Play(0, wave);
    Play(0, other);
    Play(0, wave);
    Play(1, wave);
    Play(2, wave, PlayWait);  // still waiting
    Forget(wave);
    SonomergeFreeWave(session_, wave);
    ASSERT_EQ(Queue(0).size(), 1u);
    EXPECT_EQ(Queue(0)[0]->wave, other);
    EXPECT_TRUE(Queue(1).empty());
    // This tells of waiting requests only: the other wave's play is still queued on channel 0
    // here.
    EXPECT_FALSE(session_->Channels().HoldsAny());
    EXPECT_EQ(FreeNodeCount(), NodePoolSize - 1);
    Play(3, other);  // would place the freed wave's waiting request, were it still there
    EXPECT_TRUE(Queue(2).empty());
}

TEST_F(Channels, ClosingAChannelDropsItsWaitingRequests) {
    Start();
    MixWave* wave = Wave(Pattern(500));
    Play(4, wave, PlayWait);
    Play(5, wave, PlayWait);
    SonomergeCloseChannel(session_, 4, 0);
    // Reopened so that a request left over from before the close could be placed by the next play
    // and be noticed.
    SonomergeOpenChannel(session_, 4, ChannelSingle);
    Play(6, wave);
    EXPECT_TRUE(Queue(4).empty());
    EXPECT_EQ(Queue(5).size(), 1u);
}

// A loop over no bytes would never advance, so such a play ends where it starts, even with
// LoopForever, and only silence is heard.
TEST_F(Channels, WaveWithoutSamplesEndsAtOnceEvenWhenLooped) {
    Start();
    MixWave empty;  // built by hand: the loader never makes one
    Play(0, &empty, 0, LoopForever);
    EXPECT_EQ(Queue(0)[0]->endPosition, Queue(0)[0]->startPosition);
    EXPECT_TRUE(SameStream(Run(4096), Bytes(4096, 128)));
    // The wave is a local and is destroyed before the fixture, so no queued play may still point
    // to it.
    SonomergeFlushChannel(session_, 0, FlushNoRemix);
}

}  // namespace
