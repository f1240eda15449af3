/*
 * Checks how a session takes its settings from the ini text, the optional config and the wave
 * device, and when it refuses to start or to accept a handle. Two table-driven tests each write an
 * ini, install an offline device list and then start a session; one compares the result with
 * expected values, the other expects a failure message. The remaining tests walk a session through
 * starting, activating and ending. One session at a time is reachable through ClassicSession(), so
 * a test that wants a second one has to end the first.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <utility>

#include "engine_probe.h"
#include "platform/wave_driver.h"
#include "tests/mixer/mixer_fixture.h"

namespace platform = sonomerge::platform;

namespace {

using namespace sonomerge;
using testing_support::FailureOf;

// The defaults are what a session gets from an empty ini, no config and a two-channel device, as
// the no_ini case checks. A case therefore states just the fields its own input changes; altering
// a default here alters the expectation of the cases that leave it alone.
struct Expected {
    // Stereo takes three things together: the ConfigChannels flag, a channelCount of 2 and a
    // device with 2 channels. With one of them missing the session stays mono and does not fail.
    uint16_t channels = 1;
    // SamplesPerSec is a code, not a rate: 22 gives 22050 and 44 gives 44100, while 16 leaves
    // 11025. A flagged config rate of 44 wins over the ini's 11, but 48 is passed over and the
    // ini's 22 stands.
    uint32_t rate = 11025;
    // In bytes. It follows the rate when the ini is silent: 2048 at 11025, 4096 at 22050 and
    // 44100. From [default], 1001 becomes 1000, 100 becomes 512 and 70000 becomes 4096. The
    // device's own section keeps 1001 in mono, but stereo drops it to 1000 because a frame is then
    // two bytes.
    int32_t blockLength = 2048;
    // WaveBlocks=1 is raised to 2 and WaveBlocks=9 lowered to 6; 4 is kept as given.
    int32_t blockCount = 3;
    // GoodWavePos is not a plain zero or nonzero switch: 257 selects Device, yet 2 stays with
    // Timer.
    PositionSource positions = PositionSource::Timer;
    RemixStrategyKind remix = RemixStrategyKind::Rewind;
    // An id equal to the device count turns into -1 and the device name still reads as usual. A
    // negative id such as -3 is kept, and its name is then "Unknown Device".
    int32_t deviceId = 0;
    const char* deviceName = "Offline Renderer";
};

struct SessionCase {
    const char* name;
    const char* ini;
    // Empty means that the session is started with a null config pointer, which differs from a
    // config whose flags are 0.
    std::optional<SessionConfig> config;
    uint16_t deviceChannels;
    Expected expected;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// SessionCase. Without it a failure would print the parameter as raw bytes.
void PrintTo(const SessionCase& c, std::ostream* os) { *os << c.name; }

// The size decides whether the config counts at all: the case that passes 12 sets both flags, asks
// for stereo at 44, and still expects the defaults.
SessionConfig Config(uint32_t flags, uint16_t channelCount, uint16_t rateCode, uint16_t size = 10) {
    SessionConfig config;
    config.size = size;
    config.flags = flags;
    config.channelCount = channelCount;
    config.rateCode = rateCode;
    return config;
}

// Takes a plain function pointer, so the lambdas in the table cannot capture anything.
Expected With(void (*change)(Expected&)) {
    Expected expected;
    change(expected);
    return expected;
}

class SessionSettings : public testing_support::OfflineMixerTest, public ::testing::WithParamInterface<SessionCase> {};

// The ini and the device list are put in place before the session starts, since the settings under
// test come from them.
TEST_P(SessionSettings, FollowTheIniTheConfigAndTheDevice) {
    const SessionCase& c = GetParam();
    WriteIni(c.ini);
    platform::offline::DeviceList devices;
    devices.channels = c.deviceChannels;
    Install(devices);
    MixSession* session = StartSession(c.config ? &*c.config : nullptr);
    const Expected& e = c.expected;
    const platform::WaveFormat& format = session->Format();
    EXPECT_EQ(format.formatTag, 1);
    EXPECT_EQ(format.bitsPerSample, 8);
    EXPECT_EQ(format.channels, e.channels);
    // A sample is one byte, so a frame has as many bytes as channels. Stereo at 22050 thus gives
    // 22050 * 2 = 44100 bytes per second.
    EXPECT_EQ(format.blockAlign, e.channels);
    EXPECT_EQ(format.samplesPerSec, e.rate);
    EXPECT_EQ(format.avgBytesPerSec, e.rate * e.channels);
    EXPECT_EQ(session->Blocks().BlockLength(), e.blockLength);
    EXPECT_EQ(session->Blocks().BlockCount(), e.blockCount);
    EXPECT_EQ(session->Clock().Source(), e.positions);
    EXPECT_EQ(session->Settings().remix, e.remix);
    EXPECT_EQ(session->Settings().deviceId, e.deviceId);
    EXPECT_EQ(session->Settings().deviceName, e.deviceName);
    // Starting a session does not claim the device or open channels; that is left to
    // SonomergeActivate and SonomergeOpenChannel.
    EXPECT_FALSE(session->Active());
    EXPECT_EQ(session->Blocks().Device(), nullptr);
    EXPECT_EQ(session->Channels().OpenCount(), 0);
    for (int channel = 0; channel < ChannelCountMax; ++channel) EXPECT_FALSE(session->Channels().IsOpen(channel));
}

// Section names match the device name without regard to case: [offline renderer] applies to
// "Offline Renderer" and its entries win over those in [default]. The case names become test
// names, so they must be unique and hold letters, digits and underscores only.
INSTANTIATE_TEST_SUITE_P(
    Rules, SessionSettings,
    ::testing::Values(
        SessionCase{"no_ini", "", std::nullopt, 2, {}},
        SessionCase{"wave_blocks_1", "[default]\nWaveBlocks=1\n", std::nullopt, 2,
                    With([](Expected& e) { e.blockCount = 2; })},
        SessionCase{"wave_blocks_9", "[default]\nWaveBlocks=9\n", std::nullopt, 2,
                    With([](Expected& e) { e.blockCount = 6; })},
        SessionCase{"block_len_1001", "[default]\nWaveBlockLen=1001\n", std::nullopt, 2,
                    With([](Expected& e) { e.blockLength = 1000; })},
        SessionCase{"block_len_3_counts_as_0", "[default]\nWaveBlockLen=3\n", std::nullopt, 2, {}},
        SessionCase{"block_len_100", "[default]\nWaveBlockLen=100\n", std::nullopt, 2,
                    With([](Expected& e) { e.blockLength = 512; })},
        SessionCase{"block_len_70000", "[default]\nWaveBlockLen=70000\n", std::nullopt, 2,
                    With([](Expected& e) { e.blockLength = 4096; })},
        SessionCase{"block_len_1001_in_device_section", "[Offline Renderer]\nWaveBlockLen=1001\n", std::nullopt, 2,
                    With([](Expected& e) { e.blockLength = 1001; })},
        SessionCase{"stereo_block_len_1001_in_device_section_keeps_whole_frames",
                    "[Offline Renderer]\nWaveBlockLen=1001\n", Config(ConfigChannels, 2, 0), 2,
                    With([](Expected& e) { e.channels = 2, e.blockLength = 1000; })},
        SessionCase{"rate_22", "[default]\nSamplesPerSec=22\n", std::nullopt, 2,
                    With([](Expected& e) { e.rate = 22050, e.blockLength = 4096; })},
        SessionCase{"rate_16", "[default]\nSamplesPerSec=16\n", std::nullopt, 2, {}},
        SessionCase{"rate_44_block_fits_its_buffer", "[default]\nSamplesPerSec=44\n", std::nullopt, 2,
                    With([](Expected& e) { e.rate = 44100, e.blockLength = 4096; })},
        SessionCase{"good_wave_pos_257", "[default]\nGoodWavePos=257\n", std::nullopt, 2,
                    With([](Expected& e) { e.positions = PositionSource::Device; })},
        SessionCase{"good_wave_pos_2", "[default]\nGoodWavePos=2\n", std::nullopt, 2, {}},
        SessionCase{"remix_2", "[default]\nRemix=2\n", std::nullopt, 2,
                    With([](Expected& e) { e.remix = RemixStrategyKind::Defer; })},
        SessionCase{"device_section_overrides_default",
                    "[default]\nRemix=2\nWaveBlocks=5\n[offline renderer]\nRemix=1\nWaveBlocks=4\n", std::nullopt, 2,
                    With([](Expected& e) { e.blockCount = 4; })},
        SessionCase{"wave_out_device_equal_to_count", "[general]\nWaveOutDevice=1\n", std::nullopt, 2,
                    With([](Expected& e) { e.deviceId = -1; })},
        SessionCase{"wave_out_device_negative_kept", "[general]\nWaveOutDevice=-3\n", std::nullopt, 2,
                    With([](Expected& e) { e.deviceId = -3, e.deviceName = "Unknown Device"; })},
        SessionCase{"config_size_12_ignored", "", Config(ConfigChannels | ConfigRate, 2, 44, 12), 2, {}},
        SessionCase{"config_rate_44_overrides_ini", "[default]\nSamplesPerSec=11\n", Config(ConfigRate, 0, 44), 2,
                    With([](Expected& e) { e.rate = 44100, e.blockLength = 4096; })},
        SessionCase{"config_rate_48_keeps_ini", "[default]\nSamplesPerSec=22\n", Config(ConfigRate, 0, 48), 2,
                    With([](Expected& e) { e.rate = 22050, e.blockLength = 4096; })},
        SessionCase{"config_rate_without_flag_ignored", "", Config(0, 0, 22), 2, {}},
        SessionCase{"stereo_granted", "", Config(ConfigChannels, 2, 0), 2, With([](Expected& e) { e.channels = 2; })},
        SessionCase{"stereo_block_rule_looks_at_samples", "[default]\nSamplesPerSec=22\n", Config(ConfigChannels, 2, 0),
                    2, With([](Expected& e) { e.channels = 2, e.rate = 22050, e.blockLength = 4096; })},
        SessionCase{"stereo_on_mono_device_stays_mono", "", Config(ConfigChannels, 2, 0), 1, {}},
        SessionCase{"stereo_without_flag_stays_mono", "", Config(0, 2, 0), 2, {}},
        SessionCase{"one_channel_asked_stays_mono", "", Config(ConfigChannels, 1, 0), 2, {}}),
    [](const auto& info) { return info.param.name; });

struct InitFailureCase {
    const char* name;
    const char* ini;
    platform::offline::DeviceList devices;
    const char* message;
};

void PrintTo(const InitFailureCase& c, std::ostream* os) { *os << c.name; }

// Sets the three properties that the refusals turn on; the rest of the list keeps its own
// defaults.
platform::offline::DeviceList Devices(uint32_t count, const char* name, bool synchronous) {
    platform::offline::DeviceList devices;
    devices.count = count;
    devices.name = name;
    devices.synchronous = synchronous;
    return devices;
}

class SessionRefused : public testing_support::OfflineMixerTest,
                       public ::testing::WithParamInterface<InitFailureCase> {};

// Init is tried twice because a failed first attempt that left a session registered would change
// the second message.
TEST_P(SessionRefused, WithItsMessageAndLeavesNoSession) {
    const InitFailureCase& c = GetParam();
    WriteIni(c.ini);
    Install(c.devices);
    EXPECT_EQ(FailureOf([] { SonomergeInit(nullptr); }), c.message);
    EXPECT_EQ(ClassicSession(), nullptr);
    EXPECT_EQ(FailureOf([] { SonomergeInit(nullptr); }), c.message);  // not "Session already initialized"
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SessionRefused,
    ::testing::Values(
        InitFailureCase{"no_device", "", Devices(0, "Offline Renderer", false), "No wave output devices available"},
        InitFailureCase{"synchronous_device", "", Devices(1, "Blocking Box", true),
                        "Blocking Box is a syncronous (blocking) wave output device.  This will not permit audio to "
                        "play while other applications are running"},
        InitFailureCase{"listed_as_not_compatible", "[not compatible]\nOdd Card=1\n", Devices(1, "Odd Card", false),
                        "Odd Card is not compatible with the realtime sonomerger"}),
    [](const auto& info) { return info.param.name; });

using SessionLife = testing_support::OfflineMixerTest;

// The value decides, not the presence of the name: Odd Card=1 above is refused, while 0 here lets
// the device through.
TEST_F(SessionLife, ZeroInNotCompatibleSectionAllowsTheDevice) {
    WriteIni("[not compatible]\nOffline Renderer=0\n");
    EXPECT_NE(StartSession(), nullptr);
}

// The refused second init must also leave the first session in place, so the handle is compared
// again before it is ended.
TEST_F(SessionLife, SecondSessionRefusedUntilTheFirstEnds) {
    hMixSession first = StartSession();
    EXPECT_EQ(FailureOf([] { SonomergeInit(nullptr); }), "Session already initialized");
    EXPECT_EQ(ClassicSession(), first);
    SonomergeEndSession(first);
    EXPECT_EQ(ClassicSession(), nullptr);
    EXPECT_NE(StartSession(), nullptr);
}

TEST_F(SessionLife, DefaultSessionIsMonoWhateverTheDevice) {
    Install();
    hMixSession session = SonomergeInitDefault();
    EXPECT_EQ(session->Format().channels, 1);
}

// Covers three kinds of bad handle: null, a live MixSession that is not the current one, and the
// current one with its tail tag wiped.
TEST_F(SessionLife, HandlesAreChecked) {
    hMixSession session = StartSession();
    EngineSettings settings;
    settings.driver = &platform::activeWaveDriver();
    MixSession other(settings);
    for (hMixSession bad : {static_cast<hMixSession>(nullptr), &other}) {
        EXPECT_EQ(FailureOf([bad] { SonomergeActivate(bad, true); }), "Invalid Session handle");
        EXPECT_EQ(FailureOf([bad] { SonomergeOpenChannel(bad, 0, ChannelSingle); }), "Invalid Session handle");
        EXPECT_EQ(FailureOf([bad] { SonomergeEndSession(bad); }), "Invalid Session handle");
    }
    // Zeroes the tag and keeps the old value, so that the pointer still matches the current
    // session and the tag alone can cause the refusal.
    const uint16_t tag = std::exchange(EngineProbe::TailTag(*session), 0);
    EXPECT_EQ(FailureOf([session] { SonomergeOpenChannel(session, 0, ChannelSingle); }), "Invalid Session handle");
    // Put back so that the session is a valid handle again when it is ended.
    EngineProbe::TailTag(*session) = tag;
}

// The pointer outlives its session, so the check has to reject it by comparison, before looking at
// any tag behind it.
TEST_F(SessionLife, EndedSessionHandleIsRefusedWithoutBeingRead) {
    hMixSession ended = StartSession();
    SonomergeEndSession(ended);
    EXPECT_EQ(FailureOf([ended] { SonomergeOpenChannel(ended, 0, ChannelSingle); }), "Invalid Session handle");
}

// The session is ended while active and with its channels open, without deactivating it first.
TEST_F(SessionLife, EndingReleasesTheDeviceAndClosesTheChannels) {
    hMixSession session = StartSession();
    SonomergeActivate(session, true);
    SonomergeOpenChannel(session, 0, ChannelAll);
    SonomergeEndSession(session);
    EXPECT_EQ(ClassicSession(), nullptr);
    hMixSession next = StartSession();
    EXPECT_NO_THROW(SonomergeActivate(next, true));  // the device claim went with the old session
}

}  // namespace
