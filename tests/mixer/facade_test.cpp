// sonomerge::Mixer on the offline device: the same stream and the same notices as the
// procedural entries for the same plays (but for the last frame of each, which a Mixer sounds), its options, its
// errors, and its waves' lifetimes.
#include "sonomerge/mixer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <ostream>
#include <stdexcept>
#include <tuple>
#include <type_traits>

#include "engine_probe.h"
#include "mixer_state.h"
#include "platform/wave_driver.h"
#include "tests/mixer/playing_fixture.h"

namespace platform = sonomerge::platform;

namespace {

using namespace sonomerge;
using namespace testing_support;

// Three waves of different lengths; a step names one by its index.
const Bytes& Samples(int index) {
    static const Bytes samples[] = {Pattern(3000, 1), Pattern(1700, 40), Pattern(500, 90)};
    return samples[index];
}
constexpr int WaveCount = 3;

struct Step {
    enum Kind { Play, Run, Flush, FlushAll, Close, Free } kind;
    int channel = 0;
    int wave = 0;
    PlayOptions options = {};
    uint32_t bytes = 0;
};

Step PlayOn(int channel, int wave, PlayOptions options = {}) { return {Step::Play, channel, wave, options}; }
Step RunFor(uint32_t bytes) { return {.kind = Step::Run, .bytes = bytes}; }
Step FlushOf(int channel) { return {Step::Flush, channel}; }
Step CloseOf(int channel) { return {Step::Close, channel}; }
Step FreeOf(int wave) { return {.kind = Step::Free, .wave = wave}; }
const Step FlushEverything{Step::FlushAll};

struct Scenario {
    const char* name;
    std::string ini;  // read by both: the Mixer is asked to
    std::vector<Step> steps;
    // The same session asked for in the facade's words and in the classic ones.
    MixerOptions options = {};
    SessionConfig config = {};
    std::string classicIni = "";
};

// The Mixer's own defaults in the classic session's words; a key found earlier in the file wins.
const std::string MixerDefaultsIni = "[default]\nWaveBlocks=4\nWaveBlockLen=512\n";

std::ostream& operator<<(std::ostream& out, const Scenario& scenario) { return out << scenario.name; }

struct Heard {
    Bytes stream;
    std::vector<std::tuple<uint64_t, int, int>> notices;  // time, channel, wave
    std::vector<uint64_t> callFrames;                     // the frame each call is heard from
    uint64_t bufferBytes = 0;                             // of one callback
};

// The plays' order of ending: channel and wave of each notice.
std::vector<std::pair<int, int>> Ends(const Heard& heard) {
    std::vector<std::pair<int, int>> ends;
    for (const auto& [time, channel, wave] : heard.notices) ends.emplace_back(channel, wave);
    return ends;
}

// A mono wave at the default rate, the format of a Mixer made with default options.
sonomerge::Wave Load(Mixer& mixer, const Bytes& samples, const PcmFormat& format = {}) {
    const Bytes image = WavImage(format, samples);
    return mixer.load(std::as_bytes(std::span(image)));
}

// True once no stream holds the offline device, as when every Mixer has ended its session.
bool OfflineDeviceFree() {
    if (platform::waveOutGetNumDevs(platform::activeWaveDriver()) == 0) return true;
    platform::HWAVEOUT probe = nullptr;
    if (platform::waveOutOpen(platform::activeWaveDriver(), &probe, 0, platform::Pcm8Format(1, 11025), nullptr, 0) !=
        platform::MMSYSERR_NOERROR)
        return false;
    platform::waveOutClose(probe);
    return true;
}

uint32_t FlagsOf(const PlayOptions& options) {
    return (options.replace ? PlayReplace : 0) | (options.anyChannel ? PlayAnyChannel : 0) |
           (options.wait ? PlayWait : 0);
}

class FacadeStream : public PlayingMixerTest, public ::testing::WithParamInterface<Scenario> {
protected:
    // The plays through the procedural entries, every one with a notice.
    Heard Classic(const Scenario& scenario) {
        Start(scenario.ini + "\n" + scenario.classicIni + "\n" + MixerDefaultsIni, &scenario.config);
        // The one rule a Mixer's engine has of its own: its plays sound their last frame.
        EngineProbe::LastFrameHeard(*session_) = true;
        std::vector<MixWave*> waves;
        for (int i = 0; i < WaveCount; ++i) waves.push_back(Wave(Samples(i)));
        Notices().clear();
        std::vector<MixWave*> freed;
        Heard heard;
        for (const Step& step : scenario.steps) {
            switch (step.kind) {
                case Step::Play:
                    Play(step.channel, waves[step.wave], FlagsOf(step.options), step.options.loops, true);
                    break;
                case Step::Run:
                    Append(heard.stream, Run(step.bytes));
                    break;
                case Step::Flush:
                    SonomergeFlushChannel(session_, step.channel, 0);
                    break;
                case Step::FlushAll:
                    SonomergeFlushChannel(session_, 0, ChannelAll);
                    break;
                case Step::Close:
                    SonomergeCloseChannel(session_, step.channel, 0);
                    break;
                case Step::Free:
                    SonomergeFreeWave(session_, waves[step.wave]);
                    Forget(waves[step.wave]);
                    freed.push_back(waves[step.wave]);
                    break;
            }
        }
        for (const Notice& notice : Notices())
            heard.notices.emplace_back(notice.time, notice.channel,
                                       int(std::find(waves.begin(), waves.end(), notice.wave) - waves.begin()));
        for (MixWave* wave : waves) {
            if (std::find(freed.begin(), freed.end(), wave) != freed.end()) continue;
            SonomergeFreeWave(session_, wave);
            Forget(wave);
        }
        SonomergeEndSession(session_);
        platform::offline::uninstall();
        return heard;
    }

    // The same plays through the facade, every one with a completion.
    Heard Facade(const Scenario& scenario) {
        WriteIni(scenario.ini);
        Install();
        MixerOptions options = scenario.options;
        options.readIni = true;
        options.rampMs = 0;  // the classic entries change at once
        Mixer mixer(options);
        Heard heard = Drive(mixer, scenario, &Run, [] { return platform::offline::elapsed(); });
        heard.bufferBytes = uint64_t(mixer.settings().bufferFrames) * mixer.settings().channels;
        return heard;
    }

    // The same plays on an offline Mixer, the installed driver left alone: render() is its time.
    // Given the frames a device Mixer heard its calls from, each call is made at its frame.
    Heard Rendered(const Scenario& scenario, const std::vector<uint64_t>& callFrames = {}) {
        WriteIni(scenario.ini);
        MixerOptions options = scenario.options;
        options.readIni = true;
        options.rampMs = 0;
        options.offline = true;
        Mixer mixer(options);
        const uint32_t frameBytes = mixer.settings().channels;
        const auto render = [&](uint32_t bytes) {
            const std::vector<std::byte> made = mixer.render(bytes / frameBytes);
            const auto* first = reinterpret_cast<const uint8_t*>(made.data());
            return Bytes(first, first + made.size());
        };
        if (callFrames.empty())
            return Drive(mixer, scenario, render, [&] { return mixer.renderedFrames() * frameBytes; });
        Scenario atFrames = scenario;
        atFrames.steps.clear();
        std::size_t call = 0;
        uint64_t at = 0, total = 0;
        for (const Step& step : scenario.steps) {
            if (step.kind == Step::Run) {
                total += step.bytes;
                continue;
            }
            const uint64_t frame = callFrames[call++] * frameBytes;
            if (frame > at) atFrames.steps.push_back(RunFor(uint32_t(frame - at)));
            at = std::max(at, frame);
            atFrames.steps.push_back(step);
        }
        if (total > at) atFrames.steps.push_back(RunFor(uint32_t(total - at)));
        return Drive(mixer, atFrames, render, [&] { return mixer.renderedFrames() * frameBytes; });
    }

    // The steps on the Mixer: run lets bytes of time pass, now tells the time of a completion.
    static Heard Drive(Mixer& mixer, const Scenario& scenario, const std::function<Bytes(uint32_t)>& run,
                       const std::function<uint64_t()>& now) {
        std::vector<sonomerge::Wave> waves;
        for (int i = 0; i < WaveCount; ++i) waves.push_back(Load(mixer, Samples(i), FormatOf(mixer.settings())));
        Heard heard;
        for (const Step& step : scenario.steps) {
            if (step.kind != Step::Run) heard.callFrames.push_back(mixer.renderedFrames());
            switch (step.kind) {
                case Step::Play:
                    mixer.play(step.channel, waves[step.wave], step.options,
                               [&heard, &now, wave = step.wave](int channel) {
                                   heard.notices.emplace_back(now(), channel, wave);
                               });
                    break;
                case Step::Run:
                    Append(heard.stream, run(step.bytes));
                    break;
                case Step::Flush:
                    mixer.flush(step.channel);
                    break;
                case Step::FlushAll:
                    mixer.flushAll();
                    break;
                case Step::Close:
                    mixer.close(step.channel);
                    break;
                case Step::Free:
                    waves[step.wave].reset();
                    break;
            }
        }
        return heard;
    }

    static PcmFormat FormatOf(const SessionSettings& settings) {
        return {.channels = settings.channels, .rate = settings.samplesPerSec};
    }
    static void Append(Bytes& to, const Bytes& bytes) { to.insert(to.end(), bytes.begin(), bytes.end()); }
};

// Calls made at the frames a device Mixer heard them from render the device's stream exactly;
// the device announces each play from the callback that mixed its end, so at most a buffer
// before the frame where render() announces it.
TEST_P(FacadeStream, RenderedOfflineAtTheDevicesFramesIsItsStreamByteForByte) {
    const Heard device = Facade(GetParam());
    const Heard rendered = Rendered(GetParam(), device.callFrames);
    EXPECT_TRUE(SameStream(rendered.stream, device.stream));
    EXPECT_EQ(Ends(rendered), Ends(device));
    EXPECT_FALSE(device.notices.empty());  // something was heard to its end
    for (size_t i = 0; i < std::min(device.notices.size(), rendered.notices.size()); ++i) {
        const uint64_t told = std::get<0>(device.notices[i]), ended = std::get<0>(rendered.notices[i]);
        EXPECT_LE(told, ended);
        EXPECT_LE(ended, told + device.bufferBytes);
    }
}

const Scenario scenarios[] = {
    {"BackToBackOnOneChannel", "", {PlayOn(0, 0), PlayOn(0, 1), RunFor(14000)}},
    {"TwoChannelsTogether", "", {PlayOn(0, 0), PlayOn(3, 1), RunFor(10000)}},
    {"ReplaceWhileAPlaySounds",
     "",
     {PlayOn(0, 0), RunFor(1000), PlayOn(0, 1, {.replace = true}), PlayOn(2, 2), RunFor(12000)}},
    {"APlayMadeWhileAnotherSounds", "", {PlayOn(0, 0), RunFor(500), PlayOn(1, 2), RunFor(10000)}},
    {"AnIniWithTheClassicRemixKey", "[default]\nRemix=2\n", {PlayOn(0, 0), RunFor(500), PlayOn(1, 2), RunFor(12000)}},
    {"HeldRequestsPlacedTogether",
     "",
     {PlayOn(0, 0), RunFor(700), PlayOn(1, 1, {.wait = true}), PlayOn(0, 2, {.replace = true, .wait = true}),
      PlayOn(2, 2), RunFor(12000)}},
    {"LoopsAndAnyChannel",
     "",
     {PlayOn(0, 2, {.loops = 3}), PlayOn(0, 1, {.anyChannel = true}), PlayOn(0, 0, {.anyChannel = true}),
      RunFor(10000)}},
    {"FlushThenPlayAgain", "", {PlayOn(0, 0), RunFor(800), FlushOf(0), PlayOn(0, 2), RunFor(8000)}},
    {"CloseSilencesTheChannel", "", {PlayOn(0, 0), PlayOn(1, 1), RunFor(300), CloseOf(1), RunFor(9000)}},
    {"FreedWaveDropsItsPlays",
     "",
     {PlayOn(0, 0), PlayOn(0, 1), PlayOn(1, 0), PlayOn(2, 1, {.wait = true}), PlayOn(3, 0, {.wait = true}), RunFor(300),
      FreeOf(0), PlayOn(4, 2), RunFor(12000)}},
    {"EndlessPlayUntilFlushed",
     "",
     {PlayOn(0, 2, {.loops = PlayOptions::endless}), PlayOn(0, 1), PlayOn(1, 1), RunFor(9000), FlushEverything,
      RunFor(8000)}},
    {"AnIniWithTheClassicBlockKeys",
     "[default]\nGoodWavePos=1\nWaveBlocks=2\n",
     {PlayOn(0, 0), RunFor(2500), PlayOn(0, 1), PlayOn(5, 2, {.replace = true}), RunFor(9000)}},
    {"OptionsStandForTheIni",
     "",
     {PlayOn(0, 0), PlayOn(1, 1), RunFor(400), PlayOn(2, 2), RunFor(12000)},
     {.stereo = true, .rate = 22050},
     {.flags = ConfigChannels | ConfigRate, .channelCount = 2, .rateCode = 22},
     "[default]\nWaveBlocks=2\nWaveBlockLen=1000\n"},
};
INSTANTIATE_TEST_SUITE_P(Scenarios, FacadeStream, ::testing::ValuesIn(scenarios),
                         [](const auto& info) { return std::string(info.param.name); });

using FacadeMixer = OfflineMixerTest;

TEST_F(FacadeMixer, SettingsComeFromTheIniWhenAskedUnlessTheOptionsSayOtherwise) {
    WriteIni("[general]\nWaveOutDevice=-1\nDeviceBufferMs=100\n[default]\nSamplesPerSec=22\nWaveBlocks=5\n");
    Install();
    {
        const SessionSettings settings = Mixer({.readIni = true}).settings();
        EXPECT_EQ(settings.deviceId, -1);  // the default device
        EXPECT_EQ(settings.deviceName, "Offline Renderer");
        EXPECT_EQ(settings.channels, 1);
        EXPECT_EQ(settings.samplesPerSec, 22050u);
        EXPECT_EQ(settings.bufferFrames, 2048u);  // 100 ms, to the nearest power of two
        EXPECT_EQ(settings.blockCount, 0);        // nothing is written ahead
        EXPECT_EQ(settings.blockLength, 0);
    }
    const SessionSettings settings =
        Mixer({.stereo = true, .rate = 11025, .outputName = "Offline Renderer", .readIni = true, .deviceBufferMs = 40})
            .settings();
    EXPECT_EQ(settings.deviceId, 0);
    EXPECT_EQ(settings.channels, 2);
    EXPECT_EQ(settings.samplesPerSec, 11025u);
    EXPECT_EQ(settings.bufferFrames, 512u);
}

struct FailureCase {
    const char* name;
    platform::offline::DeviceList devices;
    std::function<void(Mixer&)> action;  // null: making the Mixer fails
    MixerOptions options;
    std::string message;
    Errc code;
};

std::ostream& operator<<(std::ostream& out, const FailureCase& failure) { return out << failure.name; }

class FacadeFailure : public FacadeMixer, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(FacadeFailure, RaisesTheMixersWordsWithACode) {
    const FailureCase& failure = GetParam();
    Install(failure.devices);
    try {
        Mixer mixer(failure.options);
        if (failure.action) failure.action(mixer);
        FAIL() << "no failure";
    } catch (const Error& error) {
        EXPECT_EQ(error.what(), failure.message);
        EXPECT_EQ(error.code(), failure.code);
    }
    EXPECT_TRUE(OfflineDeviceFree());  // every Mixer has ended its session
}

const Bytes notAWave = Riff("AVI ", {Chunk("fmt ", Bytes(16, 0))});
const Bytes threeChannels = WavImage({.channels = 3, .bits = 16}, Bytes(30, 1));
const Bytes halfASixteenBitSample = WavImage({.bits = 16}, Bytes(1, 1));

const FailureCase failures[] = {
    {"SecondMixerOnTheOneOfflineStream",
     {},
     [](Mixer&) { Mixer second; },
     {},
     "Resource is already allocated to a process",
     Errc::DeviceBusy},
    {"NoDevice", {.count = 0}, nullptr, {}, "No wave output devices available", Errc::NoDevice},
    {"UnknownOutputName",
     {},
     nullptr,
     {.outputName = "Nowhere"},
     "No wave output device named Nowhere",
     Errc::NoDevice},
    {"OutputNumberPastTheLast",
     {.count = 2},
     nullptr,
     {.output = 2},
     "output 2 is out of range -1..1 (MixerOptions)",
     Errc::InvalidArgument},
    {"SynchronousDevice",
     {.name = "Slow", .synchronous = true},
     nullptr,
     {},
     "Slow is a syncronous (blocking) wave output device.  This will not permit audio to play while other "
     "applications are running",
     Errc::DeviceRefused},
    {"RateBelowTheRange",
     {},
     nullptr,
     {.rate = 11024},
     "Unsupported output rate 11024: a Mixer plays at 11025 to 48000 samples a second",
     Errc::InvalidArgument},
    {"RateAboveTheRange",
     {},
     nullptr,
     {.rate = 48001},
     "Unsupported output rate 48001: a Mixer plays at 11025 to 48000 samples a second",
     Errc::InvalidArgument},
    {"TwentyFourBitOutput",
     {},
     nullptr,
     {.bits = 24},
     "Unsupported output sample size of 24 bits: a Mixer writes 8 or 16",
     Errc::InvalidArgument},
    {"NoBitsOfOutput",
     {},
     nullptr,
     {.bits = 0},
     "Unsupported output sample size of 0 bits: a Mixer writes 8 or 16",
     Errc::InvalidArgument},
    {"TooManyChannels",
     {},
     nullptr,
     {.channels = 9},
     "channels 9 is out of range 0..8 (MixerOptions)",
     Errc::InvalidArgument},
    {"NotAWave",
     {},
     [](Mixer& mixer) { mixer.load(std::as_bytes(std::span(notAWave))); },
     {},
     "The image in memory: Not a sound file a Mixer reads: Format not recognised.",
     Errc::UnsupportedFormat},
    {"ThreeChannels",
     {},
     [](Mixer& mixer) { mixer.load(std::as_bytes(std::span(threeChannels))); },
     {},
     "The image in memory: Cannot load a sound of 3 channels: a Mixer loads mono or stereo",
     Errc::UnsupportedFormat},
    {"NothingLeftAfterConversion",
     {},
     [](Mixer& mixer) { mixer.load(std::as_bytes(std::span(halfASixteenBitSample))); },
     {},
     "The image in memory: The file holds no samples",
     Errc::BadWave},
    {"MissingFile",
     {},
     [](Mixer& mixer) { mixer.load("missing/nya.wav"); },
     {},
     "Failed to open missing/nya.wav: No such file or directory",
     Errc::OpenFailed},
    {"EmptyWave",
     {},
     [](Mixer& mixer) { mixer.play(0, sonomerge::Wave{}); },
     {},
     "nil wave pointer passed to SonomergePlay!",
     Errc::InvalidArgument},
    {"ChannelOutOfRange",
     {},
     [](Mixer& mixer) { mixer.flush(8); },
     {},
     "Invalid channel number",
     Errc::InvalidArgument},
    {"ClosedChannel",
     {},
     [](Mixer& mixer) {
         const sonomerge::Wave wave = Load(mixer, Pattern(100));
         mixer.close(2);
         mixer.play(2, wave);
     },
     {},
     "The specified channel was not open",
     Errc::ChannelNotOpen},
    {"NoChannelOpened",
     {},
     [](Mixer& mixer) { mixer.play(0, Load(mixer, Pattern(100))); },
     {.channels = 0},
     "You must open a channel before you can play a wave",
     Errc::ChannelNotOpen},
    {"ChannelOpenedTwice",
     {},
     [](Mixer& mixer) { mixer.open(0); },
     {},
     "The channel has already been opened",
     Errc::ChannelAlreadyOpen},
};
INSTANTIATE_TEST_SUITE_P(Cases, FacadeFailure, ::testing::ValuesIn(failures),
                         [](const auto& info) { return std::string(info.param.name); });

// Empty braces are the default options, as a designated initializer's braces are some.
TEST_F(FacadeMixer, EmptyBracesAreTheDefaultOptions) {
    static_assert(!std::is_copy_constructible_v<Mixer> && !std::is_copy_assignable_v<Mixer>);
    Install();
    Mixer mixer({});
    const sonomerge::Wave wave = Load(mixer, Pattern(900));
    mixer.play(0, wave);
    EXPECT_TRUE(mixer.busy());
}

TEST_F(FacadeMixer, AFreedWaveIsNeverAnnouncedAndNoLongerWaitedFor) {
    Install();
    Mixer mixer;
    sonomerge::Wave dropped = Load(mixer, Pattern(20000));
    const sonomerge::Wave kept = Load(mixer, Pattern(900));
    std::vector<int> announced;
    mixer.play(0, dropped, {}, [&](int) { announced.push_back(0); });
    mixer.play(1, dropped, {.wait = true}, [&](int) { announced.push_back(1); });
    mixer.play(2, kept, {}, [&](int) { announced.push_back(2); });
    platform::offline::advance(100);
    dropped.reset();
    EXPECT_FALSE(dropped);
    EXPECT_TRUE(mixer.busy());  // the kept wave is still playing
    platform::offline::advance(12000);
    EXPECT_EQ(announced, std::vector{2});
    EXPECT_FALSE(mixer.busy());
}

TEST_F(FacadeMixer, EndlessPlaysAndWhatWaitsBehindThemAreNotWaitedFor) {
    Install();
    Mixer mixer;
    const sonomerge::Wave wave = Load(mixer, Pattern(300));
    mixer.play(0, wave, {.loops = PlayOptions::endless});
    mixer.play(0, wave);
    mixer.play(1, wave, {.wait = true});  // held until a play without wait
    EXPECT_FALSE(mixer.busy());
    EXPECT_TRUE(mixer.wait(std::chrono::milliseconds(0)));
    mixer.play(2, wave, {});
    EXPECT_TRUE(mixer.busy());
    platform::offline::advance(12000);
    EXPECT_FALSE(mixer.busy());
}

// Once the endless play before it is gone, it is placed, heard and announced.
TEST_F(FacadeMixer, APlayBehindADroppedEndlessOneIsWaitedForOnceItIsGone) {
    Install();
    Mixer mixer;
    sonomerge::Wave endless = Load(mixer, Pattern(300));
    const sonomerge::Wave behind = Load(mixer, Pattern(200));
    mixer.play(0, endless, {.loops = PlayOptions::endless});
    int announced = 0;
    const Play after = mixer.play(0, behind, {}, [&](int) { ++announced; });
    EXPECT_FALSE(mixer.busy());
    endless.reset();
    EXPECT_TRUE(after.active());
    EXPECT_TRUE(mixer.busy());
    platform::offline::advance(12000);
    EXPECT_TRUE(mixer.wait(std::chrono::milliseconds(0)));
    EXPECT_EQ(announced, 1);
    EXPECT_FALSE(after.active());
}

TEST_F(FacadeMixer, APlayOfOneByteIsAnnouncedOnceAndNotWaitedForAfterwards) {
    Install();
    Mixer mixer;
    const sonomerge::Wave click = Load(mixer, {0, 0x40, 0, 0x40, 0, 0x40, 0, 0x40}, {.rate = 44100, .bits = 16});
    ASSERT_EQ(click.size(), 1u);
    int announced = 0;
    for (int i = 0; i < 120; ++i) {  // more than the pool holds
        mixer.play(0, click, {}, [&](int) { ++announced; });
        platform::offline::advance(2048);
        ASSERT_FALSE(mixer.busy()) << "play " << i;
    }
    EXPECT_EQ(announced, 120);
    EXPECT_TRUE(mixer.wait(std::chrono::milliseconds(0)));
}

TEST_F(FacadeMixer, AnyChannelReturnsTheChannelItsCompletionIsCalledWith) {
    Install();
    Mixer mixer({.channels = 3});
    const sonomerge::Wave wave = Load(mixer, Pattern(400));
    std::vector<int> returned, announced;
    for (int i = 0; i < 3; ++i)
        returned.push_back(
            mixer.play(0, wave, {.anyChannel = true}, [&](int channel) { announced.push_back(channel); }).channel());
    platform::offline::advance(8000);
    EXPECT_EQ(returned, (std::vector{0, 1, 2}));
    EXPECT_EQ(announced, returned);
}

// The classic rule starts from channel 0 and keeps it while no open channel has an older
// request, closed or not.
TEST_F(FacadeMixer, AnyChannelNeverTakesAClosedChannelWhileAnotherIsOpen) {
    Install();
    Mixer mixer({.channels = 3});
    const sonomerge::Wave wave = Load(mixer, Pattern(400));
    mixer.close(0);
    EXPECT_EQ(mixer.play(0, wave, {.anyChannel = true}).channel(), 1);
    EXPECT_EQ(mixer.play(0, wave, {.anyChannel = true}).channel(), 2);
    EXPECT_EQ(mixer.play(0, wave, {.anyChannel = true}).channel(), 1);  // the older request of the two
    mixer.close(1);
    mixer.close(2);
    EXPECT_EQ(FailureOf([&] { mixer.play(0, wave, {.anyChannel = true}); }),
              "You must open a channel before you can play a wave");
}

TEST_F(FacadeMixer, WavesMoveAndOutliveTheirMixerSafely) {
    Install();
    sonomerge::Wave survivor;
    {
        Mixer mixer;
        sonomerge::Wave first = Load(mixer, Pattern(500));
        const size_t size = first.size();
        survivor = std::move(first);
        EXPECT_FALSE(first);
        EXPECT_EQ(survivor.size(), size);
        mixer.play(0, survivor);
    }
    EXPECT_TRUE(OfflineDeviceFree());
    EXPECT_FALSE(survivor);  // freed with its mixer
    Mixer next;
    EXPECT_EQ(FailureOf([&] { next.play(0, survivor); }), "The wave was loaded by another mixer");
}

TEST_F(FacadeMixer, ACompletionThatThrowsSurfacesFromPump) {
    Install();
    Mixer mixer;
    const sonomerge::Wave wave = Load(mixer, Pattern(200));
    mixer.play(0, wave, {}, [](int) { throw std::runtime_error("completion failed"); });
    platform::offline::advance(6000);
    EXPECT_THROW(
        {
            try {
                mixer.pump();
            } catch (const std::runtime_error& failure) {
                EXPECT_STREQ(failure.what(), "completion failed");
                throw;
            }
        },
        std::runtime_error);
    EXPECT_EQ(mixer.pump(), 0);  // told once
}

// The next bytes of time on the offline device, played or silent.
Bytes Emitted(uint32_t bytes) { return platform::offline::advance(bytes); }

bool AllSilence(const Bytes& bytes) {
    return std::all_of(bytes.begin(), bytes.end(), [](uint8_t byte) { return byte == 128; });
}

// A Mixer on the offline device, its callbacks of 256 frames pulled as time passes.
const MixerOptions DevicePositions{};

class FacadePlays : public OfflineMixerTest {
protected:
    void SetUp() override { Install(); }
};

TEST_F(FacadePlays, APlayIsActiveUntilHeardToItsEnd) {
    Mixer mixer(DevicePositions);
    const Bytes samples = Pattern(1500, 7);
    const sonomerge::Wave wave = Load(mixer, samples);
    int announced = 0;
    const Play play = mixer.play(2, wave, {}, [&](int) { ++announced; });
    EXPECT_EQ(play.channel(), 2);
    EXPECT_TRUE(play.active());
    const Bytes heard = Emitted(6000);
    EXPECT_TRUE(SameStream(heard, ExpectedStream(6000).PlayWhole(0, samples).Result()));
    EXPECT_FALSE(play.active());
    EXPECT_EQ(announced, 1);
    EXPECT_EQ(Play{}.channel(), -1);
    EXPECT_FALSE(Play{}.active());
}

// Each case stops one of the plays; the others sound and are announced as if it had never been.
struct StopCase {
    const char* name;
    PlayOptions first;  // the play that is stopped, on channel 0
    uint32_t before;    // bytes heard before the stop
};
std::ostream& operator<<(std::ostream& out, const StopCase& c) { return out << c.name; }

class FacadePlayStop : public FacadePlays, public ::testing::WithParamInterface<StopCase> {};

TEST_P(FacadePlayStop, DropsThePlayAtOnceWithoutItsCompletion) {
    const StopCase& c = GetParam();
    Mixer mixer(DevicePositions);
    const Bytes stopped = Pattern(9000, 5), behind = Pattern(7000, 60);
    const sonomerge::Wave first = Load(mixer, stopped), second = Load(mixer, behind);
    std::vector<int> announced;
    Play play = mixer.play(0, first, c.first, [&](int) { announced.push_back(0); });
    const Play next = mixer.play(1, second, {}, [&](int) { announced.push_back(1); });
    Emitted(c.before);
    play.stop();
    EXPECT_FALSE(play.active());
    EXPECT_TRUE(next.active());
    play.stop();  // no longer active: nothing happens
    Emitted(16000);
    EXPECT_EQ(announced, std::vector{1});
    EXPECT_FALSE(mixer.busy());
    // Nothing of the stopped play sounds after the callback that followed the stop.
    EXPECT_TRUE(AllSilence(Emitted(20000)));
}

const StopCase stopCases[] = {
    {"WhileSounding", {}, 2000},
    {"BeforeItStarts", {}, 0},
    {"WhileHeldBack", {.wait = true}, 500},
    {"AnEndlessOne", {.loops = PlayOptions::endless}, 3000},
};
INSTANTIATE_TEST_SUITE_P(Cases, FacadePlayStop, ::testing::ValuesIn(stopCases),
                         [](const auto& info) { return std::string(info.param.name); });

// 1,000 bytes in, four callbacks of 256 frames have mixed 1,024: the stop is heard from there,
// without a ramp a plain cut.
TEST_F(FacadePlays, AStoppedPlayIsSilentFromTheNextCallback) {
    Mixer mixer({.rampMs = 0});
    const Bytes samples = Pattern(9000, 5);
    const sonomerge::Wave wave = Load(mixer, samples);
    Play play = mixer.play(0, wave);
    const Bytes before = Emitted(1000);
    play.stop();
    Bytes heard = before;
    const Bytes after = Emitted(9000);
    heard.insert(heard.end(), after.begin(), after.end());
    EXPECT_TRUE(SameStream(heard, ExpectedStream(10000).Add(0, samples, 0, 1024).Result()));
}

// A Play names its node and the node's generation: once its play has ended and the node holds
// another, the old Play finds nothing, and its calls leave the new play be.
TEST_F(FacadePlays, AHandleKeptAfterItsNodeIsReusedFindsNothing) {
    Mixer mixer(DevicePositions);
    const Bytes samples = Pattern(1500, 7);
    const sonomerge::Wave wave = Load(mixer, samples);
    const MixSession& session = detail::MixerAccess::SessionOf(mixer);
    Play old = mixer.play(0, wave, {.volume = 0.5f});
    const PlayNode* node = session.Channels().Queue(0);
    Emitted(6000);
    ASSERT_FALSE(old.active());
    const Play now = mixer.play(0, wave, {.loops = PlayOptions::endless});
    ASSERT_EQ(session.Channels().Queue(0), node);  // the pool hands the node out again first
    EXPECT_FALSE(old.active());
    EXPECT_EQ(old.volume(), 0);
    old.setVolume(0.25f);
    old.setPan(-1);
    old.stop();
    EXPECT_TRUE(now.active());
    EXPECT_EQ(now.volume(), 1);
    EXPECT_EQ(now.pan(), 0);
    // 6,000 bytes in, the callbacks have mixed 6,144: the new play is heard from there.
    const Bytes heard = Emitted(4000);
    EXPECT_TRUE(
        SameStream(heard, ExpectedStream(4000).Add(144, samples).Add(1644, samples).Add(3144, samples).Result()));
}

TEST_F(FacadePlays, APlayBehindAStoppedOneKeepsItsPlace) {
    Mixer mixer(DevicePositions);
    const Bytes firstSamples = Pattern(800, 5), secondSamples = Pattern(600, 70);
    const sonomerge::Wave first = Load(mixer, firstSamples), second = Load(mixer, secondSamples);
    mixer.play(0, first);
    Play middle = mixer.play(0, first);
    int announced = 0;
    mixer.play(0, second, {}, [&](int) { ++announced; });
    middle.stop();
    // Each play follows the one before it on the channel; the third keeps its place with
    // silence where the second would have sounded.
    const size_t third = 2 * firstSamples.size();
    const Bytes heard = Emitted(8000);
    EXPECT_TRUE(
        SameStream(heard, ExpectedStream(8000).PlayWhole(0, firstSamples).PlayWhole(third, secondSamples).Result()));
    EXPECT_EQ(announced, 1);
}

TEST_F(FacadeMixer, APlayOutlivesItsMixerSafely) {
    Install();
    Play play;
    {
        Mixer mixer;
        const sonomerge::Wave wave = Load(mixer, Pattern(500));
        play = mixer.play(0, wave, {.loops = PlayOptions::endless});
        EXPECT_TRUE(play.active());
    }
    EXPECT_FALSE(play.active());
    play.stop();
    EXPECT_EQ(play.channel(), 0);
}

}  // namespace
