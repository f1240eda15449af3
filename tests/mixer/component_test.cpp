/*
 * Runs the TSonomerge component on an offline audio device and checks that its properties and the
 * session beneath it stay in step. Creating the component creates the classic session;
 * SetActivated then takes the device and SetChannels opens channels, and both are needed before a
 * play. Several tests reach past the component into the session, either to see the real state or
 * to make the next property change fail. Waves from OpenWave outlive the component, so whoever
 * opened them must free them.
 */
#include "sonomerge/component.h"

#include <gtest/gtest.h>

#include <memory>

#include "tests/mixer/playing_fixture.h"

namespace platform = sonomerge::platform;

namespace {

using namespace sonomerge;
using namespace testing_support;

class Component : public OfflineMixerTest {
protected:
    // The device has to be there before a test makes its component, whose constructor fails
    // without one.
    void SetUp() override { Install(); }

    static uint8_t OpenMask(const TSonomerge& mixer) {
        uint8_t mask = 0;
        for (int channel = 0; channel < ChannelCountMax; ++channel)
            if (mixer.Session()->Channels().IsOpen(channel)) mask |= uint8_t(1 << channel);
        return mask;
    }
};

struct ChannelsCase {
    const char* name;
    uint8_t from;
    uint8_t to;
    uint8_t openAfterwards;
};

void PrintTo(const ChannelsCase& c, std::ostream* os) { *os << c.name; }

class ComponentChannels : public Component, public ::testing::WithParamInterface<ChannelsCase> {};

// Opening a channel that is already open fails, so going from 5 to 255 works only if channels 0
// and 2 are left alone and just the other six are opened. From 6 to 9, channels 1 and 2 close
// while 0 and 3 open.
TEST_P(ComponentChannels, OpenAndCloseOnlyTheChangedBits) {
    const ChannelsCase& c = GetParam();
    TSonomerge mixer;
    mixer.SetChannels(c.from);
    mixer.SetChannels(c.to);
    EXPECT_EQ(mixer.Channels(), c.to);
    EXPECT_EQ(OpenMask(mixer), c.openAfterwards);
}

INSTANTIATE_TEST_SUITE_P(Rules, ComponentChannels,
                         ::testing::Values(ChannelsCase{"one_to_three", 1, 3, 3}, ChannelsCase{"three_to_one", 3, 1, 1},
                                           ChannelsCase{"five_to_all", 5, 255, 255},
                                           ChannelsCase{"all_to_none", 255, 0, 0},
                                           ChannelsCase{"six_to_nine", 6, 9, 9}),
                         [](const auto& info) { return info.param.name; });

TEST_F(Component, SettingTheCurrentValueDoesNothing) {
    TSonomerge mixer;
    SonomergeOpenChannel(mixer.Session(), 4, ChannelSingle);  // behind the property's back
    // The property is still 0, so this returns without looking at the session, and channel 4 stays
    // open.
    mixer.SetChannels(0);
    EXPECT_EQ(OpenMask(mixer), 1 << 4);
    mixer.SetActivated(false);
    EXPECT_FALSE(mixer.Session()->Active());
    mixer.SetActivated(true);
    platform::HWAVEOUT device = mixer.Session()->Blocks().Device();
    mixer.SetActivated(true);
    // The same handle shows that the second activation did not close and reopen the device.
    EXPECT_EQ(mixer.Session()->Blocks().Device(), device);
}

TEST_F(Component, FailedChannelChangeKeepsTheOldValue) {
    TSonomerge mixer;
    mixer.SetChannels(1);
    // Opened directly, so the property still says 1 and the change to 3 tries to open channel 1 a
    // second time. The property may take the new value only once the session has accepted it.
    SonomergeOpenChannel(mixer.Session(), 1, ChannelSingle);
    EXPECT_EQ(FailureOf([&] { mixer.SetChannels(3); }), "The channel has already been opened");
    EXPECT_EQ(mixer.Channels(), 1);
}

TEST_F(Component, FailedActivationKeepsTheOldValue) {
    TSonomerge mixer;
    // The device is opened on activation, not on creation, so an id that cannot be opened makes
    // only SetActivated fail.
    EngineProbe::Settings(*mixer.Session()).deviceId = 5;
    EXPECT_NE(FailureOf([&] { mixer.SetActivated(true); }), "no failure");
    EXPECT_FALSE(mixer.Activated());
}

// A constructor that throws gets no destructor call, so it has to remove its half-made session
// itself. The second creation, with a device present, shows that nothing is in the way.
TEST_F(Component, CreationWithoutADeviceFailsAndLeavesNothing) {
    Install({.count = 0});
    EXPECT_EQ(FailureOf([] { TSonomerge mixer; }), "No wave output devices available");
    EXPECT_EQ(ClassicSession(), nullptr);
    Install();
    TSonomerge mixer;
    EXPECT_NE(mixer.Session(), nullptr);
}

TEST_F(Component, CreationMakesAMonoSessionWithoutDeviceOrChannels) {
    TSonomerge mixer;
    EXPECT_FALSE(mixer.Activated());
    EXPECT_EQ(mixer.Channels(), 0);
    EXPECT_EQ(mixer.Session()->Format().channels, 1);
    EXPECT_EQ(mixer.Session()->Blocks().Device(), nullptr);
}

TEST_F(Component, DestructionWithQueuedPlaysEndsEverythingButTheGamesWaves) {
    const std::string path = Folder().write("long.wav", WavImage({}, Pattern(30000)));
    MixWave* kept = nullptr;
    {
        TSonomerge mixer;
        mixer.SetActivated(true);
        mixer.SetChannels(1);
        kept = mixer.OpenWave(path.c_str());
        mixer.Play(0, kept, nullptr, 0, 0);
        mixer.Play(0, kept, nullptr, 0, 0);
        // Only 100 of 30,000 bytes have been heard, so both plays are still queued when the
        // component is destroyed.
        platform::offline::advance(100);
    }
    EXPECT_EQ(ClassicSession(), nullptr);
    EXPECT_EQ(FailureOf([] { SonomergeInit(nullptr); }), "no failure");  // session and device claim are gone
    EXPECT_EQ(kept->header.bufferLength, 30000u);                        // still the game's
    // The session that loaded the wave is gone; it is freed through the one SonomergeInit has just
    // made.
    SonomergeFreeWave(ClassicSession(), kept);
}

TEST_F(Component, PlaysOnChannelZeroFollowEachOther) {
    const Bytes a = Pattern(7000, 3), b = Pattern(900, 11);
    const std::string first = Folder().write("a.wav", WavImage({}, a));
    const std::string second = Folder().write("b.wav", WavImage({}, b));
    TSonomerge mixer;
    mixer.SetActivated(true);
    mixer.SetChannels(1);
    MixWave* waveA = mixer.OpenWave(first.c_str());
    MixWave* waveB = mixer.OpenWave(second.c_str());
    mixer.Play(0, waveA, nullptr, 0, 0);
    mixer.Play(0, waveB, nullptr, 0, 0);
    // The first play ends at 7000 - 1 = 6999 and the second starts there. 9,000 bytes also take in
    // the silence after it.
    EXPECT_TRUE(SameStream(platform::offline::advance(9000), ExpectedStream(9000).Play(0, a).Play(6999, b).Result()));
    mixer.FreeWave(waveA);
    mixer.FreeWave(waveB);
}

TEST_F(Component, AnyChannelPlayGoesToTheLeastRecentlyUsedChannel) {
    const std::string path = Folder().write("a.wav", WavImage({}, Pattern(5000)));
    TSonomerge mixer;
    mixer.SetActivated(true);
    // 0x0D opens channels 0, 2 and 3. Channel 1 was never asked for either, but it is closed and
    // passed over; 2 and 3 tie, and the lower one is taken.
    mixer.SetChannels(0x0D);
    MixWave* wave = mixer.OpenWave(path.c_str());
    mixer.Play(0, wave, nullptr, 0, 0);
    mixer.Play(0, wave, nullptr, PlayAnyChannel, 0);  // channel 0 is busy, 2 idle and never asked for
    EXPECT_NE(mixer.Session()->Channels().Queue(2), nullptr);
    mixer.FreeWave(wave);
}

}  // namespace
