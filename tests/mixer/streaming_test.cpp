// Byte-exact streams of the offline device: block mixing, re-mixing and the device's blocks.
#include <gtest/gtest.h>

#include <utility>

#include "engine_probe.h"
#include "platform/clock.h"
#include "tests/mixer/playing_fixture.h"

namespace platform = sonomerge::platform;

namespace {

using namespace sonomerge;
using namespace testing_support;

using Streaming = PlayingMixerTest;

// Plays waves on an offline device and compares what is heard, byte for byte, with a stream worked
// out independently. Start opens the session and must come first; Play then queues a wave on a
// channel, and Run lets the device go on by so many bytes and returns them. Sound is mixed ahead
// in blocks, by default of 2048 bytes, so mixing, hearing and announcing a wave happen at
// different times, and many expected numbers follow from that. A play of N bytes ends at its start
// plus N - 1, and its last byte is not heard. Tests of inner states reach into the session through
// EngineProbe.
TEST_F(Streaming, PlayShorterThanABlockIsFollowedBySilence) {
    Start();
    const Bytes a = Pattern(1000);
    Play(0, Wave(a));
    EXPECT_TRUE(SameStream(Run(4096), ExpectedStream(4096).Play(0, a).Result()));
}

TEST_F(Streaming, OverlapIsSummedOnlyWhereBothSound) {
    Start();
    const Bytes a = Pattern(1000, 1), b = Pattern(400, 50);
    // PlayWait holds this wave back until the next play without it, so both start at position 0.
    // Played at once, the first would already fill a block and the second would start behind it.
    Play(0, Wave(a), PlayWait);
    Play(1, Wave(b));
    EXPECT_TRUE(SameStream(Run(2048), ExpectedStream(2048).Play(0, a).Play(0, b).Result()));
}

// Constant waves make the sum the same at every position, so one expected level describes the
// whole overlap.
struct LevelCase {
    const char* name;
    std::vector<uint8_t> levels;  // one constant wave per channel
    uint8_t heard;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in messages
// instead of the raw bytes of the struct.
void PrintTo(const LevelCase& c, std::ostream* os) { *os << c.name; }

class StreamingLevels : public PlayingMixerTest, public ::testing::WithParamInterface<LevelCase> {};

// The levels are added as distances from 128. For 228, 228 and 28 that is 100 + 100 - 100, heard
// as 228. Clamping after each wave would cut the first two to 255 and end at 155.
TEST_P(StreamingLevels, AreSummedAndClampedOnceAtTheEnd) {
    Start();
    const std::vector<uint8_t>& levels = GetParam().levels;
    for (size_t channel = 0; channel < levels.size(); ++channel)
        Play(int32_t(channel), Wave(Constant(500, levels[channel])), channel + 1 < levels.size() ? PlayWait : 0);
    Bytes expected(2048, 128);
    // 499 of the 500 bytes, as a play stops one short of its length.
    std::fill(expected.begin(), expected.begin() + 499, GetParam().heard);
    EXPECT_EQ(Run(2048), expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, StreamingLevels,
                         ::testing::Values(LevelCase{"eight_at_full_scale", std::vector<uint8_t>(8, 255), 255},
                                           LevelCase{"eight_at_zero", std::vector<uint8_t>(8, 0), 0},
                                           LevelCase{"up_up_down", {228, 228, 28}, 228}),
                         [](const auto& info) { return info.param.name; });

TEST_F(Streaming, LoopsRepeatTheDataSeamlessly) {
    Start("[default]\nWaveBlockLen=1024\n");
    const Bytes a = Pattern(300);
    // A loop count of 2 means two repeats after the first pass, so the wave sounds three times.
    Play(0, Wave(a), 0, 2);
    Bytes expected(2048, 128);
    // Three passes make 900 bytes, of which the very last is not heard. At the inner seams no byte
    // is lost: a[299] is followed directly by a[0].
    for (size_t i = 0; i < 899; ++i) expected[i] = a[i % 300];
    EXPECT_EQ(Run(2048), expected);
}

TEST_F(Streaming, EndlessPlayNeverEndsAndIsNeverAnnounced) {
    Start();
    const Bytes a = Pattern(300);
    // The last argument asks for a notice at the end, so the empty list below shows that no end
    // was reached, not that none was wanted.
    Play(0, Wave(a), 0, LoopForever, true);
    const Bytes heard = Run(20000);
    for (size_t i = 0; i < heard.size(); ++i) ASSERT_EQ(heard[i], a[i % 300]) << i;
    EXPECT_TRUE(Notices().empty());
    // The play is still queued after some 66 passes.
    EXPECT_EQ(Queue(0).size(), 1u);
}

// Each stretch between two wraps is mixed on its own: every wave starts over at its own length.
TEST_F(Streaming, EndlessPlaysOfDifferentLengthsEachStartOverWhereTheirWaveEnds) {
    Start();
    // The lengths run from 2 bytes, which wrap 1024 times within a block, to 4099, which span more
    // than two blocks, so wraps fall at many different places.
    const std::vector<Bytes> waves = {Pattern(300, 1),  Pattern(457, 40), Pattern(1000, 90), Pattern(61, 7),
                                      Pattern(4099, 3), Pattern(2, 9),    Pattern(777, 20),  Pattern(129, 60)};
    // Only the last play lacks PlayWait; it releases all eight at the same position, which the
    // index arithmetic below relies on.
    for (size_t channel = 0; channel < waves.size(); ++channel)
        Play(int32_t(channel), Wave(waves[channel]), channel + 1 < waves.size() ? PlayWait : 0, LoopForever);
    const Bytes heard = Run(20000);
    for (size_t i = 0; i < heard.size(); ++i) {
        // Distances from 128 are added in an int and clamped once, after all waves.
        int sum = 128;
        for (const Bytes& wave : waves) sum += int(wave[i % wave.size()]) - 128;
        ASSERT_EQ(heard[i], std::clamp(sum, 0, 255)) << i;
    }
}

TEST_F(Streaming, PlaysOnOneChannelFollowEachOtherWithoutGapOrOverlap) {
    Start();
    const Bytes a = Pattern(7000, 3), b = Pattern(500, 9);
    Play(0, Wave(a));
    Play(0, Wave(b));
    // The second play begins at the end position of the first, 7000 - 1, so the first wave's last
    // byte gives way to the second wave's first. The change falls inside the fourth block, which
    // spans 6144 to 8191.
    EXPECT_EQ(Queue(0)[1]->startPosition, 6999);
    EXPECT_TRUE(SameStream(Run(9000), ExpectedStream(9000).Play(0, a).Play(6999, b).Result()));
}

TEST_F(Streaming, PlayStartingInsideABlockHasSilenceBeforeIt) {
    Start();
    // With the device released, no block is taken or mixed behind the test's back while the node
    // is built.
    SonomergeActivate(session_, false);  // the block is mixed by hand
    const Bytes a = Pattern(3000);
    PlayNode* node = EngineProbe::TakeNode(*session_);
    node->wave = Wave(a);
    node->data = node->wave->header.data;
    node->length = 3000;
    node->startPosition = 500;
    // Must be the start plus the length minus one, 500 + 3000 - 1, as Play would have set it.
    node->endPosition = 3499;
    EngineProbe::Queue(*session_, 0) = node;
    // The block then covers positions 0 to 2047, with 500 bytes of silence before the wave.
    EngineProbe::MixPosition(*session_) = 0;
    auto block = std::make_unique<WaveBlock>();
    ASSERT_TRUE(session_->MixNextBlock(block.get(), false));
    EXPECT_TRUE(SameStream(Bytes(block->samples, block->samples + 2048), ExpectedStream(2048).Play(500, a).Result()));
    // Mixing moves the position on by a whole block, however much of it was silence.
    EXPECT_EQ(session_->Clock().MixPosition(), 2048);
}

// heardFrom is the position in the stream at which the immediate play must become audible.
struct ImmediateCase {
    const char* name;
    const char* ini;
    size_t heardFrom;
};

void PrintTo(const ImmediateCase& c, std::ostream* os) { *os << c.name; }

class ImmediatePlay : public PlayingMixerTest, public ::testing::WithParamInterface<ImmediateCase> {};

// After 1000 bytes, three blocks up to position 6144 are already mixed. The new wave is either
// mixed into them again, and heard from 1000, or left to the next fresh block, and heard from 3 *
// 2048 = 6144. The first wave is long enough to sound throughout, so any gap or repeat caused by
// the re-mix would show.
TEST_P(ImmediatePlay, BehindThreeQueuedBlocks) {
    Start(GetParam().ini);
    const Bytes a = Pattern(20000, 1), b = Pattern(600, 77);
    Play(0, Wave(a));
    Bytes heard = Run(1000);
    Play(1, Wave(b), PlayImmediate);
    const Bytes rest = Run(9000);
    // The two parts are joined because positions count from the start of the stream, not from the
    // second Run.
    heard.insert(heard.end(), rest.begin(), rest.end());
    EXPECT_TRUE(SameStream(heard, ExpectedStream(10000).Play(0, a).Play(GetParam().heardFrom, b).Result()));
}

INSTANTIATE_TEST_SUITE_P(RemixStrategies, ImmediatePlay,
                         ::testing::Values(ImmediateCase{"rewind_heard_at_once", "[default]\nGoodWavePos=1\n", 1000},
                                           ImmediateCase{"defer_heard_after_the_queued_blocks",
                                                         "[default]\nGoodWavePos=1\nRemix=2\n", 6144}),
                         [](const auto& info) { return info.param.name; });

// Once nothing is queued, no silent blocks are written; the device falls silent by itself.
TEST_F(Streaming, IdleDeviceRunsDry) {
    Start();
    const Bytes a = Pattern(100);
    Play(0, Wave(a));
    EXPECT_TRUE(SameStream(Run(5000), ExpectedStream(5000).Play(0, a).Result()));
    EXPECT_EQ(session_->Blocks().First(), nullptr);
    for (int slot = 0; slot < session_->Blocks().BlockCount(); ++slot)
        EXPECT_TRUE(EngineProbe::Slot(*session_, slot)->free) << slot;
    // Only one block was mixed, so the position stopped at its end although 5000 bytes were run.
    EXPECT_EQ(session_->Clock().MixPosition(), 2048);
    EXPECT_TRUE(Queue(0).empty());
}

TEST_F(Streaming, WaveBlocksTwoUsesTheFirstTwoSlotsOnly) {
    Start("[default]\nWaveBlocks=2\n");
    const Bytes a = Pattern(9000);
    Play(0, Wave(a));
    Bytes heard;
    // Steps shorter than a block let the slots be looked at while blocks are still queued, not
    // only at the end. The wave needs five blocks, so the two slots are used over and over.
    for (int step = 0; step < 10; ++step) {
        const Bytes part = Run(1000);
        heard.insert(heard.end(), part.begin(), part.end());
        for (int slot = 2; slot < BlockSlotCount; ++slot) {
            const WaveBlock* block = EngineProbe::Slot(*session_, slot);
            ASSERT_NE(block, nullptr);  // prepared all the same
            EXPECT_TRUE(block->free);
            EXPECT_FALSE(block->header.flags & platform::WHDR_INQUEUE) << slot;
        }
    }
    EXPECT_TRUE(SameStream(heard, ExpectedStream(10000).Play(0, a).Result()));
}

// Releasing the device throws away the blocks mixed ahead, so the mix position has to go back to
// what was heard, or the listener would miss the part in between.
TEST_F(Streaming, ReactivationResumesAtThePositionHeard) {
    Start("[default]\nGoodWavePos=1\n");
    const Bytes a = Pattern(20000);
    Play(0, Wave(a));
    Bytes heard = Run(1000);
    SonomergeActivate(session_, false);
    EXPECT_EQ(session_->Clock().MixPosition(), 1000);
    // While inactive, time passes in silence without using up the wave: it resumes at byte 1000,
    // not 1300.
    EXPECT_EQ(Run(300), Bytes(300, 128));
    SonomergeActivate(session_, true);
    const Bytes resumed = Run(3000);
    EXPECT_EQ(resumed, Bytes(a.begin() + 1000, a.begin() + 4000));
}

// Its block was still on the device: the done message that would have retired it is lost
// with the device, and nothing is left to mix after the new activation.
TEST_F(Streaming, APlayHeardBeforeTheDeviceIsReleasedIsAnnounced) {
    Start();
    Notices().clear();
    MixWave* wave = Wave(Pattern(1000));
    Play(0, wave, 0, 0, true);
    // Past the wave's end at 999 but short of the block's end at 2048, so the sound is over while
    // its block is still with the device.
    Run(1500);
    SonomergeActivate(session_, false);
    SonomergeActivate(session_, true);
    Run(100);
    // Exactly one notice: neither lost with the device nor given a second time after the new
    // activation.
    ASSERT_EQ(Notices().size(), 1u);
    EXPECT_EQ(Notices()[0].wave, wave);
    EXPECT_TRUE(Queue(0).empty());
}

TEST_F(Streaming, ActivationTwiceDoesNothingAndReleaseOfAnInactiveSessionIsHarmless) {
    Start();
    platform::HWAVEOUT device = session_->Blocks().Device();
    SonomergeActivate(session_, true);
    // The same handle shows that the second activation did not open the device anew.
    EXPECT_EQ(session_->Blocks().Device(), device);
    SonomergeActivate(session_, false);
    SonomergeActivate(session_, false);
    EXPECT_FALSE(session_->Active());
    EXPECT_EQ(session_->Blocks().Window(), nullptr);
    // The release gives up every slot, so the pointers are null, whereas slots that are merely
    // unused stay allocated while the session is active.
    for (int slot = 0; slot < BlockSlotCount; ++slot) EXPECT_EQ(EngineProbe::Slot(*session_, slot), nullptr);
}

// An activation that fails halfway must undo what it did, or the session would count as active
// without a device and the next attempt would do nothing.
TEST_F(Streaming, FailedActivationLeavesNoClaim) {
    Start();
    SonomergeActivate(session_, false);
    EngineProbe::Settings(*session_).deviceId = 5;
    EXPECT_EQ(FailureOf([&] { SonomergeActivate(session_, true); }), "Failed to open waveform output device #2");
    EXPECT_FALSE(session_->Active());  // a failed activation leaves no claim behind
    EXPECT_EQ(session_->Blocks().Window(), nullptr);
    // The retry with the working device proves that the failure left nothing behind that blocks
    // it.
    EngineProbe::Settings(*session_).deviceId = 0;
    SonomergeActivate(session_, true);
    EXPECT_TRUE(session_->Active());
    EXPECT_NE(session_->Blocks().Device(), nullptr);
}

TEST_F(Streaming, FinishedPlaysAreAnnouncedWhenTheDeviceHasPlayedThem) {
    Start();
    Notices().clear();
    MixWave* a = Wave(Pattern(1000));
    MixWave* b = Wave(Pattern(3000));
    Play(2, a, 0, 0, true);
    Play(5, b, 0, 0, true);
    // Just short of the first block's end at 2048, so the device has not yet handed that block
    // back.
    Run(2000);
    EXPECT_TRUE(Notices().empty());  // mixed long ago, but not played out yet
    Run(10000);
    ASSERT_EQ(Notices().size(), 2u);
    EXPECT_EQ(Notices()[0].channel, 2);
    EXPECT_EQ(Notices()[0].wave, a);
    // A notice carries the time at which the device finished the block, 2048, not the wave's own
    // end at 999.
    EXPECT_EQ(Notices()[0].time, 2048u);
    EXPECT_EQ(Notices()[1].channel, 5);
    EXPECT_EQ(Notices()[1].wave, b);
    // It ends at 2048 + 2999 = 5047, and the block holding that position runs to 6144.
    EXPECT_EQ(Notices()[1].time, 6144u);  // b started behind a's block, at 2048, and ends in the third block
    // Every node went back to the pool; one kept after its notice would be missing from the count.
    EXPECT_EQ(FreeNodeCount(), NodePoolSize);
}

TEST_F(Streaming, TimerPositionsOfAStereoStreamAreEven) {
    SessionConfig stereo;
    stereo.flags = ConfigChannels;
    stereo.channelCount = 2;
    Start("", &stereo);
    for (uint32_t step : {1u, 3u, 7u, 11u, 13u, 101u}) {
        Run(step);
        // Stereo samples are interleaved, so an odd position would fall between the two samples of
        // a frame and swap the channels from there on.
        EXPECT_EQ(EngineProbe::Position(*session_, PositionSource::Timer) % 2, 0);
    }
}

TEST_F(Streaming, TimerPositionsHoldBeyondThirtyTwoBitProducts) {
    Start();
    // 200000 ms times 11025 is 2205000000, beyond the signed 32-bit limit of 2147483647, while the
    // quotient of 2205000 fits easily. The product therefore needs 64 bits.
    EngineProbe::TimerBase(*session_) = platform::timeGetTime() - 200000;  // 200 seconds ago
    // The clock alone: with the device, what it has played would bound the reading.
    const platform::HWAVEOUT device = std::exchange(EngineProbe::Device(*session_), nullptr);
    EXPECT_EQ(EngineProbe::Position(*session_, PositionSource::Timer), int32_t(int64_t(200000) * 11025 / 1000));
    // Handed back so that the session has its device again when the test is torn down.
    EngineProbe::Device(*session_) = device;
}

TEST_F(Streaming, DevicePositionsFollowTheRebasing) {
    Start("[default]\nGoodWavePos=1\n");
    Play(0, Wave(Pattern(20000)));
    Run(700);
    EXPECT_EQ(EngineProbe::Position(*session_, PositionSource::Device), 700);
    // Rebasing names the present moment anew: it is now 5000, not 700 + 5000, and the device's
    // further progress is counted from there.
    EngineProbe::Rebase(*session_, 5000);
    EXPECT_EQ(EngineProbe::Position(*session_, PositionSource::Device), 5000);
    Run(10);
    EXPECT_EQ(EngineProbe::Position(*session_, PositionSource::Device), 5010);
    // Going backwards must work too, to a position below what the device has already played.
    EngineProbe::Rebase(*session_, 3);
    Run(10);
    EXPECT_EQ(EngineProbe::Position(*session_, PositionSource::Device), 13);
}

TEST_F(Streaming, DamagedQueueOperationsDoNotLoop) {
    Start();
    BlockRing& blocks = EngineProbe::Blocks(*session_);
    WaveBlock* block = blocks.TakeFree();
    blocks.Append(block);
    blocks.Append(block);  // a fault of the caller: beeps, links nothing
    // A block linked to itself would be its own successor, and a walk along the queue would never
    // end.
    EXPECT_EQ(block->next, nullptr);
    blocks.Unlink(EngineProbe::Slot(*session_, 5));  // not queued: nothing happens
    EXPECT_EQ(blocks.First(), block);
    blocks.Unlink(block);
    EXPECT_EQ(blocks.First(), nullptr);
    blocks.Append(block);  // the tail went with the head: it links as the first again
    EXPECT_EQ(blocks.First(), block);
    blocks.Unlink(block);
    // The block must be out of the queue before it is given back, or a free slot could still be
    // reached through the ring.
    BlockRing::Release(block);
}

TEST_F(Streaming, RefusedWriteIsRaisedByThePlayRequest) {
    Start();
    // The device refuses a header that is not prepared. Slot 0 is the first one taken, so this
    // play's first write fails.
    platform::waveOutUnprepareHeader(session_->Blocks().Device(), &EngineProbe::Slot(*session_, 0)->header);
    EXPECT_EQ(FailureOf([&] { Play(0, Wave(Pattern(100))); }), "Failed to write block to device");
    // The failed block was taken out of the queue and freed again; left there, it would wait for a
    // done message that never comes.
    EXPECT_EQ(session_->Blocks().First(), nullptr);
    EXPECT_TRUE(EngineProbe::Slot(*session_, 0)->free);
}

TEST_F(Streaming, FailureWhileServicingTheDeviceIsToldAndTheStreamGoesOn) {
    Start();
    MixWave* wave = Wave(Pattern(20000));
    // Going through Play would write blocks at once and raise the failure there, not in the
    // callback under test.
    PlayNode* node = EngineProbe::TakeNode(*session_);  // queued by hand, so that no block is written yet
    node->wave = wave;
    node->data = wave->header.data;
    node->length = 20000;
    node->endPosition = 19999;
    EngineProbe::Queue(*session_, 0) = node;
    platform::HWAVEOUT device = session_->Blocks().Device();
    platform::HWND window = session_->Blocks().Window();
    platform::waveOutUnprepareHeader(device, &EngineProbe::Slot(*session_, 0)->header);
    ::testing::internal::CaptureStderr();
    // The done message is passed in directly. The failure must not leave the window procedure as
    // an exception, so it goes to stderr and the call returns 0 as usual.
    EXPECT_EQ(MixSession::CallbackWindowProc(window, platform::MM_WOM_DONE, 0, 0), 0);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "sonomerge: Failed to write block to device\n");
    EXPECT_EQ(session_->Blocks().First(), nullptr);
    // With the header prepared again, the next done message finds the play still queued and can
    // write its block, so one failed write does not end the stream.
    platform::waveOutPrepareHeader(device, &EngineProbe::Slot(*session_, 0)->header);
    MixSession::CallbackWindowProc(window, platform::MM_WOM_DONE, 0, 0);
    EXPECT_NE(session_->Blocks().First(), nullptr);
}

}  // namespace
