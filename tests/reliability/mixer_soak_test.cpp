// An hour of simulated output on the offline device under random plays, flags, loops, flushes,
// closes, frees and re-activations on all eight channels.
//
// Every soak wave holds one constant sample 128 + 2^k, so any byte heard is silence plus a sum
// of powers of two: it must be a sum the plays that may be sounding can make (those queued
// now, and those dropped so recently that blocks on the device may still hold them). Between
// stretches of the soak a probe plays a known pattern alone and hears it byte for byte, which
// shows that positions are still right after all the re-basing before it.

#include <gtest/gtest.h>

#include <bitset>
#include <deque>
#include <random>
#include <set>
#include <tuple>

#include "tests/mixer/playing_fixture.h"

namespace platform = sonomerge::platform;

namespace {

using namespace sonomerge;
using namespace testing_support;

constexpr int WaveCount = 7;  // amplitudes 1..64 sum to 127: eight plays of distinct waves never clip
constexpr uint32_t Chunk = 1024;
// Bytes that blocks already on the device may still hold of a dropped play.
constexpr uint64_t DeviceWindow = BlockSlotCount * BlockSampleCapacity + 2 * Chunk;

// Output bytes of each soak: an hour of 11,025 Hz mono (less under the sanitizers' slowness).
#if defined(__SANITIZE_ADDRESS__)
constexpr uint64_t SoakBytes = uint64_t(10) * 60 * 11025;
#else
constexpr uint64_t SoakBytes = uint64_t(60) * 60 * 11025;
#endif

const std::set<std::string> ExpectedRefusals = {
    "The specified channel was not open",
    "Wave device not allocated, call SonomergeActivate(hMixSession,TRUE)",
    "You must open a channel before you can play a wave",
    "Not enough memory",
    "The channel has already been opened",
};

struct SoakCase {
    const char* name;
    const char* ini;
    uint16_t channels;
    uint32_t seed;
};

void PrintTo(const SoakCase& c, std::ostream* os) { *os << c.name; }

// A queued play as seen between two steps, with the amplitude index of its wave.
using PlayIdentity = std::tuple<const PlayNode*, const MixWave*, int32_t, uint16_t, int>;

class MixerSoak : public PlayingMixerTest, public ::testing::WithParamInterface<SoakCase> {
protected:
    void SetUp() override {
        SessionConfig config;
        config.flags = ConfigChannels;
        config.channelCount = GetParam().channels;
        Start(GetParam().ini, &config);
        random_.seed(GetParam().seed);
        for (int k = 0; k < WaveCount; ++k) waves_[k] = NewSoakWave(k);
    }

    MixWave* NewSoakWave(int k) {
        const uint32_t frames = std::uniform_int_distribution<uint32_t>(1, 6000)(random_);
        return Wave(Constant(frames * session_->Format().channels, uint8_t(128 + (1 << k))));
    }
    int WaveIndex(const MixWave* wave) const {
        for (int k = 0; k < WaveCount; ++k)
            if (waves_[k] == wave) return k;
        return -1;
    }
    uint32_t Pick(uint32_t below) { return std::uniform_int_distribution<uint32_t>(0, below - 1)(random_); }

    template <typename Operation>
    void Refusable(Operation operation) {
        try {
            operation();
        } catch (const ESonomergeError& error) {
            ASSERT_TRUE(ExpectedRefusals.contains(error.what())) << error.what();
        }
    }

    void RandomPlay() {
        static constexpr uint16_t LoopChoices[] = {0, 0, 0, 0, 1, 2, 5, LoopForever};
        MixPlayParams params;
        params.session = session_;
        params.channel = int32_t(Pick(ChannelCountMax));
        params.wave = waves_[Pick(WaveCount)];
        params.flags = Pick(16);
        if (params.flags & PlayWait && Pick(2)) params.flags &= ~PlayWait;
        params.loops = LoopChoices[Pick(std::size(LoopChoices))];
        Refusable([&] { SonomergePlay(&params); });
        ASSERT_GE(params.channel, 0);
        ASSERT_LT(params.channel, ChannelCountMax);
    }

    void RandomOperation() {
        const uint32_t choice = Pick(100);
        if (choice < 60) return RandomPlay();
        const int32_t channel = int32_t(Pick(ChannelCountMax));
        const uint32_t all = Pick(4) == 0 ? uint32_t(ChannelAll) : 0;
        if (choice < 75)
            return Refusable([&] { SonomergeFlushChannel(session_, channel, all | (Pick(2) ? FlushNoRemix : 0)); });
        if (choice < 82) return Refusable([&] { SonomergeCloseChannel(session_, channel, all); });
        if (choice < 90) {
            static constexpr int32_t Modes[] = {ChannelSingle, ChannelAll, ChannelCount};
            const int32_t mode = Modes[Pick(3)];
            return Refusable(
                [&] { SonomergeOpenChannel(session_, mode == ChannelCount ? channel + 1 : channel, mode); });
        }
        if (choice < 96) {
            const int k = int(Pick(WaveCount));
            Forget(waves_[k]);
            SonomergeFreeWave(session_, waves_[k]);
            waves_[k] = NewSoakWave(k);
            return;
        }
        SonomergeActivate(session_, !session_->Active());
    }

    // Pending requests on the ring plus nodes on the channels plus free ones: always the pool.
    void ExpectNodesAccountedFor() {
        int held = int(EngineProbe::Held(*session_).size());
        for (int channel = 0; channel < ChannelCountMax; ++channel) held += int(Queue(channel).size());
        ASSERT_EQ(held + FreeNodeCount(), NodePoolSize);
    }

    void ExpectBlocksAccountedFor() {
        if (!session_->Active()) return;
        int free = 0, queued = 0;
        const int blockCount = session_->Blocks().BlockCount();
        for (int i = 0; i < blockCount; ++i) free += EngineProbe::Slot(*session_, i)->free ? 1 : 0;
        for (const WaveBlock* block = session_->Blocks().First(); block; block = block->next) {
            ASSERT_FALSE(block->free);
            ASSERT_LE(++queued, blockCount);
        }
        ASSERT_EQ(free + queued, blockCount);
    }

    // A channel's plays follow one another and each ends where its passes say.
    void ExpectPositionsConsistent() {
        for (int channel = 0; channel < ChannelCountMax; ++channel) {
            const std::vector<PlayNode*> queue = Queue(channel);
            for (size_t i = 0; i < queue.size(); ++i) {
                const PlayNode& node = *queue[i];
                ASSERT_EQ(node.channel, channel);
                ASSERT_LE(node.startPosition, node.endPosition);
                SCOPED_TRACE(::testing::Message()
                             << "channel " << channel << " node " << i << " start " << node.startPosition << " end "
                             << node.endPosition << " loops " << node.loops << " length " << node.length
                             << " start kind " << int(node.start) << " mix " << session_->Clock().MixPosition());
                if (node.endPosition != MAXINT) {
                    ASSERT_EQ(int64_t(node.endPosition) - node.startPosition,
                              (int64_t(node.loops) + 1) * node.length - 1);
                } else {
                    ASSERT_TRUE(node.loops == LoopForever || node.startPosition == MAXINT ||
                                (int64_t(node.loops) + 1) * node.length - 1 + node.startPosition >= MAXINT);
                }
                if (i > 0 && node.start == PlayStart::AfterWritten) {
                    ASSERT_GE(node.startPosition, queue[i - 1]->endPosition);
                }
            }
        }
    }

    // Notes the plays on the channels; those gone since the last look may still sound a while.
    void TrackPlays() {
        std::set<PlayIdentity> now;
        for (int channel = 0; channel < ChannelCountMax; ++channel)
            for (const PlayNode* node : Queue(channel))
                now.insert({node, node->wave, node->startPosition, node->loops, WaveIndex(node->wave)});
        for (const PlayIdentity& play : queued_)
            if (!now.contains(play)) departed_.push_back({platform::offline::elapsed(), std::get<4>(play)});
        queued_ = std::move(now);
        while (!departed_.empty() && departed_.front().first + DeviceWindow < platform::offline::elapsed())
            departed_.pop_front();
    }

    // Every byte 128 + s where s is a sum the plays that may be sounding can make (clipped at 255).
    std::bitset<256> PossibleBytes() const {
        int counts[WaveCount] = {};
        for (const PlayIdentity& play : queued_) {
            const int k = std::get<4>(play);
            EXPECT_GE(k, 0) << "a play of a wave that is no longer loaded";
            if (k >= 0) ++counts[k];
        }
        for (const auto& [time, k] : departed_)
            if (k >= 0) ++counts[k];
        std::bitset<1024> sums;
        sums[0] = true;
        for (int k = 0; k < WaveCount; ++k)
            for (int n = 0; n < counts[k]; ++n) sums |= sums << (1 << k);
        std::bitset<256> bytes;
        for (int s = 0; s < 1024; ++s)
            if (sums[s]) bytes[std::min(128 + s, 255)] = true;
        return bytes;
    }

    void RunChunk() {
        const std::bitset<256> possible = PossibleBytes();
        const Bytes heard = Run(Chunk);
        for (size_t i = 0; i < heard.size(); ++i)
            ASSERT_TRUE(possible[heard[i]])
                << "byte " << int(heard[i]) << " at " << platform::offline::elapsed() - Chunk + i;
        TrackPlays();
    }

    // Everything silenced and drained, then one pattern alone: heard whole, in place, then silence.
    void Probe() {
        SCOPED_TRACE("probe");
        if (!session_->Active()) SonomergeActivate(session_, true);
        SonomergeOpenChannel(session_, 0, ChannelAll);
        Play(0, waves_[0]);  // places the waiting requests, which a flush leaves alone
        TrackPlays();
        SonomergeFlushChannel(session_, 0, ChannelAll);
        TrackPlays();
        for (uint64_t drained = 0; drained < DeviceWindow; drained += Chunk) RunChunk();
        ASSERT_EQ(Run(Chunk), Bytes(Chunk, 128));
        const Bytes pattern = Pattern(size_t(3000) * session_->Format().channels, uint8_t(Pick(200)));
        MixWave* wave = Wave(pattern);
        Play(int32_t(Pick(ChannelCountMax)), wave, Pick(2) ? PlayImmediate : 0);
        const Bytes heard = Run(uint32_t(pattern.size() + 2 * Chunk));
        ASSERT_TRUE(SameStream(heard, ExpectedStream(heard.size()).Play(0, pattern).Result()));
        Forget(wave);
        SonomergeFreeWave(session_, wave);
        TrackPlays();
    }

    void Soak() {
        const uint64_t end = SoakBytes;
        uint64_t nextProbe = 0;
        while (platform::offline::elapsed() < end) {
            if (platform::offline::elapsed() >= nextProbe) {
                ASSERT_NO_FATAL_FAILURE(Probe());
                nextProbe += 60 * session_->Format().avgBytesPerSec;
            }
            for (uint32_t n = Pick(4); n > 0; --n) {
                ASSERT_NO_FATAL_FAILURE(RandomOperation());
                ASSERT_NO_FATAL_FAILURE(ExpectNodesAccountedFor());
                ASSERT_NO_FATAL_FAILURE(ExpectBlocksAccountedFor());
                ASSERT_NO_FATAL_FAILURE(ExpectPositionsConsistent());
                TrackPlays();
            }
            for (uint32_t n = Pick(12); n > 0; --n) ASSERT_NO_FATAL_FAILURE(RunChunk());
        }
    }

    MixWave* waves_[WaveCount] = {};
    std::set<PlayIdentity> queued_;
    std::deque<std::pair<uint64_t, int>> departed_;
    std::mt19937 random_;
};

TEST_P(MixerSoak, AnHourOfRandomRequestsLosesNothing) {
    ASSERT_NO_FATAL_FAILURE(Soak());
    for (MixWave*& wave : waves_) {
        Forget(wave);
        SonomergeFreeWave(session_, wave);
        wave = nullptr;
    }
    SonomergeCloseChannel(session_, 0, ChannelAll);
    SonomergeActivate(session_, false);
    EXPECT_EQ(FreeNodeCount(), NodePoolSize);
    EXPECT_FALSE(session_->Channels().HoldsAny());
}

INSTANTIATE_TEST_SUITE_P(
    Strategies, MixerSoak,
    ::testing::Values(SoakCase{"rewind_mono", "", 1, 1}, SoakCase{"defer_mono", "[default]\nRemix=2\n", 1, 2},
                      SoakCase{"rewind_stereo_timer_position", "[default]\nGoodWavePos=0\nSamplesPerSec=22\n", 2, 3},
                      SoakCase{"defer_stereo_device_position", "[default]\nRemix=2\nGoodWavePos=1\nWaveBlocks=6\n", 2,
                               4}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
