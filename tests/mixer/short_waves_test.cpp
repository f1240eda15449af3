// The shortest waves: a play of one output byte, a wave with a half stereo frame at its end,
// and waves that convert to nothing.
#include <gtest/gtest.h>

#include "messages.h"
#include "tests/mixer/playing_fixture.h"

namespace {

using namespace sonomerge;
using namespace testing_support;

struct OneByteCase {
    const char* name;
    PcmFormat format;
    Bytes samples;
    uint8_t heard;  // the one byte it converts to
};

void PrintTo(const OneByteCase& c, std::ostream* os) { *os << c.name; }

class OneBytePlay : public PlayingMixerTest, public ::testing::WithParamInterface<OneByteCase> {
protected:
    // The image is gone when this returns, though the wave is played afterwards, so the wave must
    // not depend on the image's memory.
    MixWave* Load() {
        const Bytes image = WavImage(GetParam().format, GetParam().samples);
        platform::MMIOINFO info;
        info.fccIOProc = platform::FOURCC_MEM;
        info.pchBuffer = image.data();
        info.cchBuffer = int32_t(image.size());
        MixWave* wave = SonomergeOpenWave(session_, &info, nullptr, OpenFromMemory);
        loaded_.push_back(wave);
        return wave;
    }
    // Runs before the base fixture is destroyed. Waves are freed through session_, so this is
    // skipped when no session is left.
    ~OneBytePlay() override {
        if (ClassicSession())
            for (MixWave* wave : loaded_) SonomergeFreeWave(session_, wave);
    }

private:
    std::vector<MixWave*> loaded_;
};

// In unsigned 8-bit output 128 is silence, so the expected block is one audible byte followed by
// nothing. The empty queue and the 100 free nodes show that the play was retired as well as
// announced.
TEST_P(OneBytePlay, IsHeardAndAnnouncedOnce) {
    Start();
    Notices().clear();
    MixWave* wave = Load();
    ASSERT_EQ(wave->header.bufferLength, 1u);
    Play(0, wave, 0, 0, true);
    Bytes expected(4096, 128);
    expected[0] = GetParam().heard;
    EXPECT_EQ(Run(4096), expected);
    ASSERT_EQ(Notices().size(), 1u);
    EXPECT_EQ(Notices()[0].wave, wave);
    EXPECT_TRUE(Queue(0).empty());
    EXPECT_EQ(FreeNodeCount(), 100);
}

// More of them than the pool holds, one after another: none is left behind in it.
TEST_P(OneBytePlay, AreRetiredSoThatThePoolNeverFills) {
    // Each play is rendered before the next is queued. If each left its node behind, the 100 nodes
    // would be used up with 50 plays still to come.
    Start();
    Notices().clear();
    MixWave* wave = Load();
    Bytes heard;
    for (int i = 0; i < 150; ++i) {
        Play(0, wave, 0, 0, true);
        const Bytes block = Run(2048);
        heard.insert(heard.end(), block.begin(), block.end());
    }
    // Counting by value works because neither 200 nor 192 can be mistaken for the silent 128.
    EXPECT_EQ(std::count(heard.begin(), heard.end(), GetParam().heard), 150);
    EXPECT_EQ(Notices().size(), 150u);
    EXPECT_EQ(FreeNodeCount(), 100);
}

// The bytes 0, 0x40 are the little-endian sample 16384. Scaled to 8 bits that is 16384 / 256 = 64,
// and 64 + 128 = 192.
INSTANTIATE_TEST_SUITE_P(Cases, OneBytePlay,
                         ::testing::Values(OneByteCase{"OneEightBitByte", {}, {200}, 200},
                                           // 4 samples at 44,100 Hz average to one at 11,025.
                                           OneByteCase{"ClickOfFourSixteenBitSamples",
                                                       {.rate = 44100, .bits = 16},
                                                       {0, 0x40, 0, 0x40, 0, 0x40, 0, 0x40},
                                                       192}),
                         [](const auto& info) { return std::string(info.param.name); });

class StereoSession : public PlayingMixerTest {
protected:
    // Hides the base's Start, so tests of this fixture get a stereo session. The channel count is
    // honoured only with the flag set.
    void Start() {
        SessionConfig stereo;
        stereo.flags = ConfigChannels;
        stereo.channelCount = 2;
        PlayingMixerTest::Start("", &stereo);
    }
    MixWave* Load(const Bytes& samples) { return LoadImage(WavImage({.channels = 2}, samples)); }
    MixWave* LoadImage(const Bytes& image) {
        platform::MMIOINFO info;
        info.fccIOProc = platform::FOURCC_MEM;
        info.pchBuffer = image.data();
        info.cchBuffer = int32_t(image.size());
        wave_ = SonomergeOpenWave(session_, &info, nullptr, OpenFromMemory);
        return wave_;
    }
    ~StereoSession() override {
        if (ClassicSession() && wave_) SonomergeFreeWave(session_, wave_);
    }

private:
    // Remembers just the last wave loaded, so a test that loads two has to free the first itself.
    MixWave* wave_ = nullptr;
};

// Five bytes are two stereo frames and one byte over. Were that byte kept, the second pass would
// begin on the right channel and 50 and 200 would swap sides.
TEST_F(StereoSession, AHalfFrameAtTheEndOfALoopedWaveIsLeftOut) {
    Start();
    Play(0, Load({50, 200, 50, 200, 50}), 0, 3);
    Bytes expected(64, 128);
    for (size_t i = 0; i < 15; ++i) expected[i] = i % 2 ? 200 : 50;  // 4 passes of 2 frames, less the last byte
    EXPECT_EQ(Run(64), expected);
}

// A frame takes two bytes here, so one byte leaves no whole frame to play. The refused opens must
// not use up pool nodes either.
TEST_F(StereoSession, AWaveOfLessThanAFrameIsRefused) {
    Start();
    EXPECT_EQ(FailureOf([&] { Load({50}); }), messages::OutOfMemory);
    // One 16-bit sample of a stereo file: half a frame once it is 8-bit.
    EXPECT_EQ(FailureOf([&] {
                  LoadImage(WavImage({.channels = 2, .bits = 16}, {0, 0x40, 0}));
              }),
              messages::OutOfMemory);
    EXPECT_EQ(FreeNodeCount(), 100);
}

}  // namespace
