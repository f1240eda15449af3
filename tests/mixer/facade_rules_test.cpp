// A Mixer's rules on the offline device: its settings are the program's (SONOMERGE.INI only when
// asked, every value checked alike from code or file), a play is heard at once by default, the
// pool's limit has its own code, sounding() counts endless plays, and a completion may end it.
#include "sonomerge/mixer.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "mixer_state.h"
#include "platform/offline_driver.h"
#include "platform/sdl_audio.h"
#include "tests/mixer/playing_fixture.h"

namespace platform = sonomerge::platform;

namespace {

using namespace sonomerge;
using namespace testing_support;
using std::chrono::milliseconds;

sonomerge::Wave Load(Mixer& mixer, const Bytes& samples) {
    const Bytes image = WavImage({}, samples);
    return mixer.load(std::as_bytes(std::span(image)));
}

Bytes Emitted(uint32_t bytes) { return platform::offline::advance(bytes); }

// The device buffer the Mixer's stream is opened with.
milliseconds BufferOf(const Mixer& mixer) { return detail::MixerAccess::SessionOf(mixer).Settings().deviceBuffer; }

// The active driver while it lives: each stream it opens is on an offline driver of its own, and
// it keeps the device buffer each was opened with.
class BufferRecorder final : public platform::WaveDriver {
public:
    BufferRecorder() { platform::setActiveWaveDriver(this); }
    ~BufferRecorder() override { platform::setActiveWaveDriver(nullptr); }

    uint32_t deviceCount() override { return devices_.deviceCount(); }
    platform::WaveOutCaps capabilities(int deviceId) override { return devices_.capabilities(deviceId); }
    platform::MMRESULT open(int deviceId, const platform::WaveFormat& format, platform::HWND callback,
                            std::chrono::milliseconds bufferTime,
                            std::unique_ptr<platform::WaveOutDevice>& stream) override {
        opened.push_back(bufferTime);
        return streams_.emplace_back(std::make_unique<platform::OfflineDriver>())
            ->open(deviceId, format, callback, bufferTime, stream);
    }
    platform::MMRESULT openPull(int deviceId, const platform::WaveFormat& format, platform::PullSource& source,
                                std::chrono::milliseconds bufferTime,
                                std::unique_ptr<platform::PullStream>& stream) override {
        opened.push_back(bufferTime);
        return streams_.emplace_back(std::make_unique<platform::OfflineDriver>())
            ->openPull(deviceId, format, source, bufferTime, stream);
    }

    std::vector<std::chrono::milliseconds> opened;

private:
    platform::OfflineDriver devices_;
    std::vector<std::unique_ptr<platform::OfflineDriver>> streams_;  // declared last: they outlive no stream
};

class FacadeRules : public OfflineMixerTest {};

struct OptionCase {
    const char* name;
    MixerOptions options;
    std::string ini;
    std::string message;
};
std::ostream& operator<<(std::ostream& out, const OptionCase& c) { return out << c.name; }

class OutOfRange : public FacadeRules, public ::testing::WithParamInterface<OptionCase> {};

TEST_P(OutOfRange, RaisesInvalidArgumentNamingTheOptionAndWhereItCameFrom) {
    const OptionCase& c = GetParam();
    WriteIni(c.ini);
    Install({.count = 2});
    try {
        Mixer mixer(c.options);
        FAIL() << "no failure";
    } catch (const Error& error) {
        EXPECT_EQ(error.what(), c.message);
        EXPECT_EQ(error.code(), Errc::InvalidArgument);
    }
    // Nothing was left open: a Mixer with good options starts.
    EXPECT_NO_THROW(Mixer{});
}

const MixerOptions readIni{.readIni = true};

const OptionCase outOfRange[] = {
    {"OutputInCode", {.output = 99}, "", "output 99 is out of range -1..1 (MixerOptions)"},
    {"OutputInTheIni", readIni, "[general]\nWaveOutDevice=99\n",
     "output 99 is out of range -1..1 (SONOMERGE.INI [general] WaveOutDevice)"},
    {"OutputBelowTheDefaultDevice", {.output = -2}, "", "output -2 is out of range -1..1 (MixerOptions)"},
    {"DeviceBufferInCode", {.deviceBufferMs = 501}, "", "deviceBufferMs 501 is out of range 16..500 (MixerOptions)"},
    // Shorter buffers broke up on PulseAudio with every core busy: refused, not taken quietly.
    {"DeviceBufferTooShortToPlayUnbroken",
     {.deviceBufferMs = 15},
     "",
     "deviceBufferMs 15 is out of range 16..500 (MixerOptions)"},
    {"DeviceBufferInTheIni", readIni, "[general]\nDeviceBufferMs=4\n",
     "deviceBufferMs 4 is out of range 16..500 (SONOMERGE.INI [general] DeviceBufferMs)"},
    {"ChannelsInCode", {.channels = -1}, "", "channels -1 is out of range 0..8 (MixerOptions)"},
    // As many may be opened as the Mixer has, and no more.
    {"ChannelsPastTheChannelCount",
     {.channels = 17, .channelCount = 16},
     "",
     "channels 17 is out of range 0..16 (MixerOptions)"},
    {"NoChannels", {.channels = 0, .channelCount = 0}, "", "channelCount 0 is out of range 1..256 (MixerOptions)"},
    {"TooManyChannels", {.channelCount = 257}, "", "channelCount 257 is out of range 1..256 (MixerOptions)"},
    {"NoPlays", {.maxPlays = 0}, "", "maxPlays 0 is out of range 1..4096 (MixerOptions)"},
    {"TooManyPlays", {.maxPlays = 4097}, "", "maxPlays 4097 is out of range 1..4096 (MixerOptions)"},
    {"RateCodeInTheIni", readIni, "[default]\nSamplesPerSec=48\n",
     "rate code 48 is not 11, 22 or 44 (SONOMERGE.INI [default] SamplesPerSec)"},
    // The file's integers are read whole: none wraps into range, and the message quotes it.
    {"OutputBeyondThirtyTwoBits", readIni, "[general]\nWaveOutDevice=4294967296\n",
     "output 4294967296 is out of range -1..1 (SONOMERGE.INI [general] WaveOutDevice)"},
    {"DeviceBufferBeyondThirtyTwoBits", readIni, "[general]\nDeviceBufferMs=4294967316\n",
     "deviceBufferMs 4294967316 is out of range 16..500 (SONOMERGE.INI [general] DeviceBufferMs)"},
    {"RateCodeBeyondThirtyTwoBits", readIni, "[default]\nSamplesPerSec=+4294967307\n",
     "rate code +4294967307 is not 11, 22 or 44 (SONOMERGE.INI [default] SamplesPerSec)"},
    // The program's own value stands: the file's for the same setting is not looked at.
    {"CodeBeforeTheIni",
     {.readIni = true, .deviceBufferMs = 501},
     "[general]\nDeviceBufferMs=40\n",
     "deviceBufferMs 501 is out of range 16..500 (MixerOptions)"},
    {"TheRateInCodeLeavesTheIniCodeUnread",
     {.rate = 22050, .readIni = true, .deviceBufferMs = 4},
     "[default]\nSamplesPerSec=48\n",
     "deviceBufferMs 4 is out of range 16..500 (MixerOptions)"},
};
INSTANTIATE_TEST_SUITE_P(Cases, OutOfRange, ::testing::ValuesIn(outOfRange),
                         [](const auto& info) { return std::string(info.param.name); });

// A per-user file that would reconfigure, refuse or break a Mixer, were it read.
const char* const hostileIni =
    "[general]\nWaveOutDevice=99\nDeviceBufferMs=400\n"
    "[default]\nSamplesPerSec=44\nWaveBlocks=10\nWaveBlockLen=3000\nRemix=2\nGoodWavePos=1\n"
    "[not compatible]\nOffline Renderer=1\n";

TEST_F(FacadeRules, AMixerThatDoesNotAskForTheIniIsNotChangedByIt) {
    WriteIni(hostileIni);
    Install();
    const Mixer mixer;
    const SessionSettings settings = mixer.settings();
    EXPECT_EQ(settings.samplesPerSec, 11025u);
    EXPECT_EQ(settings.deviceId, 0);
    EXPECT_EQ(BufferOf(mixer), platform::kDefaultSdlBufferTime);
}

TEST_F(FacadeRules, EveryIniKeyHasAnOption) {
    Install();
    const Mixer mixer({.output = -1, .deviceBufferMs = 40});
    const SessionSettings settings = mixer.settings();
    EXPECT_EQ(settings.deviceId, -1);
    EXPECT_EQ(BufferOf(mixer), milliseconds(40));
}

// The block keys are the classic session's: a Mixer, which has no blocks, leaves them unread,
// even out of range.
TEST_F(FacadeRules, TheIniReadWhenAskedForAndItsBlockKeysLeftToTheClassicSession) {
    WriteIni(
        "[general]\nDeviceBufferMs=60\n[default]\nWaveBlocks=10\nWaveBlockLen=70000\n[Offline Renderer]\nRemix=3\n"
        "GoodWavePos=257\n");
    Install();
    const Mixer mixer(readIni);
    const SessionSettings settings = mixer.settings();
    EXPECT_EQ(settings.blockCount, 0);
    EXPECT_EQ(settings.blockLength, 0);
    EXPECT_EQ(BufferOf(mixer), milliseconds(60));
}

// The device buffer is a parameter of each stream: a Mixer made later, or a classic session
// that opens its device again after it, changes no other's.
TEST_F(FacadeRules, EachStreamKeepsTheDeviceBufferItsOwnerChose) {
    WriteIni("[general]\nDeviceBufferMs=70\n");
    BufferRecorder driver;
    const hMixSession classic = SonomergeInit(nullptr);
    SonomergeActivate(classic, true);
    {
        const Mixer a({.deviceBufferMs = 100});
        const Mixer b(MixerOptions{});
        EXPECT_EQ(BufferOf(a), milliseconds(100));
        SonomergeActivate(classic, false);
        SonomergeActivate(classic, true);
    }
    SonomergeEndSession(classic);
    EXPECT_EQ(driver.opened, (std::vector<milliseconds>{milliseconds(70), milliseconds(100),
                                                        platform::kDefaultSdlBufferTime, milliseconds(70)}));
}

TEST_F(FacadeRules, TheIniRefusesADeviceOnlyForAMixerThatReadsIt) {
    Install();
    for (const char* refusal : {"1", "4294967296"}) {  // the second is not 0 either, read whole
        WriteIni(std::string("[not compatible]\nOffline Renderer=") + refusal + "\n");
        EXPECT_NO_THROW(Mixer{});
        try {
            Mixer mixer(readIni);
            ADD_FAILURE() << "no failure for " << refusal;
        } catch (const Error& error) {
            EXPECT_EQ(error.code(), Errc::DeviceRefused);
            EXPECT_STREQ(error.what(), "Offline Renderer is not compatible with the realtime sonomerger");
        }
    }
}

// The offline clock ticks in milliseconds: 441 bytes are 40 ms at 11,025 Hz, so the position
// heard after them is exact.
constexpr uint32_t FortyMs = 441;

TEST_F(FacadeRules, PlaysIssuedTogetherStartTogether) {
    Install();
    Mixer mixer;
    const Bytes first = Pattern(3000, 1), second = Pattern(2000, 50);
    const sonomerge::Wave a = Load(mixer, first), b = Load(mixer, second);
    mixer.play(0, a);
    mixer.play(1, b, {.loops = 1});
    Bytes twice = second;
    twice.insert(twice.end(), second.begin(), second.end());
    EXPECT_TRUE(SameStream(Emitted(6000), ExpectedStream(6000).PlayWhole(0, first).PlayWhole(0, twice).Result()));
}

struct PlacementCase {
    const char* name;
    int deviceBufferMs;
    size_t start;  // where the second play is heard from
};
std::ostream& operator<<(std::ostream& out, const PlacementCase& c) { return out << c.name; }

class Placement : public FacadeRules, public ::testing::WithParamInterface<PlacementCase> {};

// A play requested 40 ms in is heard from the next device callback: the buffer pulled after
// the call, whose frames at 11,025 Hz are the power of two nearest the buffer's time.
TEST_P(Placement, OfAPlayIsAtTheNextCallback) {
    const PlacementCase& c = GetParam();
    Install();
    Mixer mixer({.deviceBufferMs = c.deviceBufferMs});
    const Bytes first = Pattern(5000, 1), second = Pattern(700, 50);
    const sonomerge::Wave a = Load(mixer, first), b = Load(mixer, second);
    mixer.play(0, a);
    const Bytes before = Emitted(FortyMs);
    EXPECT_EQ(mixer.renderedFrames(), c.start);  // mixed so far: the call is heard from here
    mixer.play(1, b);
    Bytes heard = before;
    const Bytes after = Emitted(6000 - FortyMs);
    heard.insert(heard.end(), after.begin(), after.end());
    EXPECT_TRUE(SameStream(heard, ExpectedStream(6000).PlayWhole(0, first).PlayWhole(c.start, second).Result()));
}

const PlacementCase placements[] = {
    {"DefaultBufferOf256Frames", 23, 512},
    // 16 ms would round to 128 frames, 11.6 ms: raised to 256.
    {"ShortestBufferRaisedTo256Frames", 16, 512},
    {"BufferLongerThanTheWaitOf1024Frames", 100, 1024},
};
INSTANTIATE_TEST_SUITE_P(Cases, Placement, ::testing::ValuesIn(placements),
                         [](const auto& info) { return std::string(info.param.name); });

// The channel's last play has been mixed to its end and retired by the callback that mixed it:
// the next one starts at the next callback, behind nothing.
TEST_F(FacadeRules, APlayBehindOneMixedToItsEndStartsAtTheNextCallback) {
    Install();
    Mixer mixer;
    const Bytes first = Pattern(300, 1), second = Pattern(900, 50);
    const sonomerge::Wave a = Load(mixer, first), b = Load(mixer, second);
    const Play played = mixer.play(0, a);
    const Bytes before = Emitted(FortyMs);
    EXPECT_FALSE(played.active());
    mixer.play(0, b);
    Bytes heard = before;
    const Bytes after = Emitted(3000 - FortyMs);
    heard.insert(heard.end(), after.begin(), after.end());
    EXPECT_TRUE(SameStream(heard, ExpectedStream(3000).PlayWhole(0, first).PlayWhole(512, second).Result()));
}

TEST_F(FacadeRules, AFullPoolRaisesItsOwnCode) {
    Install();
    Mixer mixer;
    const sonomerge::Wave wave = Load(mixer, Pattern(100));
    std::vector<Play> held;
    for (int i = 0; i < 100; ++i) held.push_back(mixer.play(0, wave, {.wait = true}));
    try {
        mixer.play(1, wave);
        FAIL() << "no failure";
    } catch (const Error& error) {
        EXPECT_EQ(error.code(), Errc::PoolFull);
        EXPECT_STREQ(error.what(),
                     "All 100 plays a Mixer can hold are queued or held: one must end or be stopped first");
    }
    held.front().stop();
    EXPECT_NO_THROW(mixer.play(1, wave));
}

TEST_F(FacadeRules, SoundingCountsEndlessPlaysThatBusyLeavesOut) {
    Install();
    Mixer mixer;
    const sonomerge::Wave wave = Load(mixer, Pattern(300));
    EXPECT_FALSE(mixer.sounding());
    Play endless = mixer.play(0, wave, {.loops = PlayOptions::endless});
    mixer.play(1, wave, {.wait = true});  // held: not heard until another play comes
    EXPECT_FALSE(mixer.busy());
    EXPECT_TRUE(mixer.sounding());
    EXPECT_FALSE(mixer.waitUntilSilent(milliseconds(0)));
    Emitted(5000);
    EXPECT_TRUE(mixer.sounding());
    endless.stop();
    EXPECT_TRUE(mixer.sounding());  // its fade is still to be heard
    Emitted(2000);
    EXPECT_TRUE(mixer.waitUntilSilent(milliseconds(0)));
}

TEST_F(FacadeRules, SoundingEndsOnceTheLastPlayIsHeardAndAnnounced) {
    Install();
    Mixer mixer;
    const sonomerge::Wave wave = Load(mixer, Pattern(700));
    int announced = 0;
    mixer.play(0, wave, {}, [&](int) { ++announced; });
    EXPECT_TRUE(mixer.sounding());
    Emitted(200);  // the first callback of 256 frames has mixed 256 of its 700
    EXPECT_TRUE(mixer.sounding());
    Emitted(2000);
    EXPECT_TRUE(mixer.waitUntilSilent(milliseconds(0)));
    EXPECT_EQ(announced, 1);
}

// The offline device hands its messages over as an event loop does, while it is advanced.
TEST_F(FacadeRules, AMixerEndedInACompletionEndsOnceTheCompletionReturns) {
    Install();
    auto mixer = std::make_unique<Mixer>();
    const Bytes samples = Pattern(400, 7);
    const sonomerge::Wave wave = Load(*mixer, samples);
    std::vector<int> called;
    // Both plays end in the same callback, so their completions are due together.
    mixer->play(0, wave, {}, [&](int channel) {
        called.push_back(channel);
        mixer.reset();
        called.push_back(-1);  // the completion goes on after the Mixer's destructor
    });
    mixer->play(1, wave, {}, [&](int channel) { called.push_back(channel); });
    Emitted(3000);
    EXPECT_EQ(called, (std::vector{0, -1}));  // the second is not called: its Mixer is gone
    EXPECT_FALSE(wave);                       // freed with its Mixer
    // The one offline stream is free again.
    Mixer next;
    const sonomerge::Wave again = Load(next, samples);
    next.play(0, again);
    EXPECT_TRUE(SameStream(Emitted(1000), ExpectedStream(1000).PlayWhole(0, samples).Result()));
}

// It cannot be ended there: the session belongs to its thread. It is left, with its device.
TEST_F(FacadeRules, AMixerDestroyedOnAnotherThreadIsLeftAsItIs) {
    Install();
    auto mixer = std::make_unique<Mixer>();
    testing::internal::CaptureStderr();
    std::thread([&] { mixer.reset(); }).join();
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "sonomerge: a Mixer cannot be ended on another thread than its own; it is left as it is\n");
    try {
        Mixer second;
        FAIL() << "the offline device was let go";
    } catch (const Error& error) {
        EXPECT_EQ(error.code(), Errc::DeviceBusy);
    }
}

}  // namespace
