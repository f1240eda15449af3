// A stream that runs for days: 32-bit positions are moved back before they overflow, and
// nothing heard changes. The stream is started near the limit by re-basing an idle device.
#include <gtest/gtest.h>

#include "engine_probe.h"
#include "tests/mixer/playing_fixture.h"

namespace platform = sonomerge::platform;

namespace {

using namespace sonomerge;
using namespace testing_support;

// Multiples of 882 bytes are whole milliseconds at 11,025 and 22,050 bytes per second, so the
// timer reads these positions exactly.
constexpr int32_t NearTheEnd = (MAXINT - 5000) / 882 * 882;
// Three blocks from here stay below the limit; the fourth starts beyond it.
constexpr int32_t BelowTheLimit = (RebaseLimit - 4096 - 1) / 882 * 882;

class LongStream : public PlayingMixerTest {
protected:
    // An endless play from position 0, and the stream going on at position as if it had been
    // playing all along.
    void StartAt(int32_t position, const std::string& ini, uint16_t channels = 1) {
        SessionConfig config;
        config.flags = ConfigChannels;
        config.channelCount = channels;
        Start(ini, &config);
        endless_ = Pattern(300, 3);
        Play(0, Wave(endless_), 0, LoopForever);
        SonomergeActivate(session_, false);
        EngineProbe::Rebase(*session_, position);
        SonomergeActivate(session_, true);
        startTime_ = platform::offline::elapsed();
        start_ = position;
        Notices().clear();
    }

    // The endless play as heard from the start, with other plays added at times since then.
    ExpectedStream WithEndless(size_t length) const {
        ExpectedStream stream(length);
        const size_t phase = size_t(start_) % endless_.size();
        stream.Add(0, endless_, phase);
        for (size_t at = endless_.size() - phase; at < length; at += endless_.size()) stream.Add(at, endless_);
        return stream;
    }

    std::vector<std::pair<uint64_t, int>> NoticesSinceStart() const {
        std::vector<std::pair<uint64_t, int>> notices;
        for (const Notice& notice : Notices()) notices.push_back({notice.time - startTime_, notice.channel});
        return notices;
    }

    Bytes endless_;
    uint64_t startTime_ = 0;
    int32_t start_ = 0;
};

struct LongStreamCase {
    const char* name;
    const char* ini;
    uint16_t channels;
};

void PrintTo(const LongStreamCase& c, std::ostream* os) { *os << c.name; }

class PastTheLimit : public LongStream, public ::testing::WithParamInterface<LongStreamCase> {};

TEST_P(PastTheLimit, TheStreamGoesOnAndPlaysAreHeardAndAnnouncedInPlace) {
    StartAt(NearTheEnd, GetParam().ini, GetParam().channels);
    const Bytes a = Pattern(1000, 1), b = Pattern(800, 50);
    Bytes heard = Run(882);
    Play(1, Wave(a), 0, 0, true);              // behind the queued blocks
    Play(2, Wave(b), PlayImmediate, 0, true);  // at once
    const Bytes rest = Run(40000);
    heard.insert(heard.end(), rest.begin(), rest.end());
    EXPECT_TRUE(SameStream(heard, WithEndless(heard.size()).Play(6144, a).Play(882, b).Result()));
    // Blocks are done every 2,048 bytes from the re-mix at 882 on.
    const std::vector<std::pair<uint64_t, int>> notices = {{2930, 2}, {9074, 1}};
    EXPECT_EQ(NoticesSinceStart(), notices);
    EXPECT_LT(session_->Clock().MixPosition(), RebaseLimit);
}

INSTANTIATE_TEST_SUITE_P(Positions, PastTheLimit,
                         ::testing::Values(LongStreamCase{"device_mono", "[default]\nGoodWavePos=1\n", 1},
                                           LongStreamCase{"timer_mono", "", 1},
                                           LongStreamCase{"device_stereo", "[default]\nGoodWavePos=1\n", 2},
                                           LongStreamCase{"timer_stereo", "", 2}),
                         [](const auto& info) { return info.param.name; });

TEST_F(LongStream, EndsOutOfReachAreFoundOnceTheStreamIsMovedBack) {
    StartAt(BelowTheLimit, "[default]\nGoodWavePos=1\n");
    const Bytes f = Pattern(6000, 7), b = Pattern(800, 50);
    MixWave* looped = Wave(f);
    for (int i = 0; i < 3; ++i) Play(1, looped, 0, 65534);  // 393 million bytes each
    Play(1, Wave(b));
    const int64_t pass = 65535 * int64_t(f.size());
    const int64_t first = session_->Clock().MixPosition();
    const std::vector<int64_t> starts = {first, first + pass - 1, first + 2 * pass - 2, first + 3 * pass - 3};
    ASSERT_GT(starts[3], MAXINT);
    EXPECT_EQ(Queue(1)[2]->endPosition, MAXINT);  // not yet within 32 bits
    EXPECT_EQ(Queue(1)[3]->startPosition, MAXINT);

    const Bytes heard = Run(11907);
    const int64_t shift = starts[0] - Queue(1)[0]->startPosition;
    EXPECT_GT(shift, 0);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(Queue(1)[i]->startPosition, starts[i] - shift) << i;
        EXPECT_EQ(Queue(1)[i]->endPosition, starts[i + 1] - shift) << i;
    }
    EXPECT_EQ(Queue(1)[3]->startPosition, starts[3] - shift);
    EXPECT_EQ(Queue(1)[3]->endPosition, starts[3] - shift + 799);
    EXPECT_EQ(EngineProbe::Position(*session_, PositionSource::Device), BelowTheLimit + 11907 - shift);
    EXPECT_EQ(EngineProbe::Position(*session_, PositionSource::Timer), BelowTheLimit + 11907 - shift);
    EXPECT_TRUE(SameStream(heard, WithEndless(heard.size()).Add(6144, f).Result()));
}

}  // namespace
