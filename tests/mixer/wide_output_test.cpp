// 16-bit sessions of a Mixer on the offline device: the stream of an 8-bit session widened
// sample for sample, the 16-bit sum-and-clamp rule, whole frames in stereo, and the settings.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "mixer_state.h"
#include "sonomerge/mixer.h"
#include "tests/mixer/mixer_fixture.h"
#include "tests/mixer/playing_fixture.h"

namespace platform = sonomerge::platform;

namespace {

using namespace sonomerge;
using namespace testing_support;

using Samples = std::vector<int16_t>;

Bytes BytesOf(const Samples& samples) {
    Bytes bytes(samples.size() * 2);
    std::memcpy(bytes.data(), samples.data(), bytes.size());
    return bytes;
}

Samples SamplesOf(const Bytes& bytes) {
    Samples samples(bytes.size() / 2);
    std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    return samples;
}

// Unsigned bytes as the 16-bit samples they stand for: (b − 128) × 256.
Bytes Widened(const Bytes& bytes) {
    Samples samples(bytes.size());
    std::transform(bytes.begin(), bytes.end(), samples.begin(), [](uint8_t b) { return int16_t((b - 128) * 256); });
    return BytesOf(samples);
}

// Quiet 8-bit samples (100..155), so that three of them together never reach a clamp and the
// 8-bit and 16-bit rules give the same sums.
Bytes Quiet(size_t length, uint8_t seed) {
    Bytes bytes = Pattern(length, seed);
    for (uint8_t& b : bytes) b = uint8_t(100 + b % 56);
    return bytes;
}

sonomerge::Wave Load(Mixer& mixer, const Bytes& samples, const PcmFormat& format) {
    const Bytes image = WavImage(format, samples);
    return mixer.load(std::as_bytes(std::span(image)));
}

struct Step {
    enum Kind { Play, Run, Flush, Stop } kind;
    int channel = 0;
    int wave = 0;
    PlayOptions options = {};
    uint32_t frames = 0;
    int play = 0;  // which earlier play Stop stops
};

Step PlayOn(int channel, int wave, PlayOptions options = {}) { return {Step::Play, channel, wave, options}; }
Step RunFor(uint32_t frames) { return {.kind = Step::Run, .frames = frames}; }
Step FlushOf(int channel) { return {Step::Flush, channel}; }
Step StopOf(int play) { return {.kind = Step::Stop, .play = play}; }

struct Scenario {
    const char* name;
    std::string ini;
    std::vector<Step> steps;
};

struct Heard {
    Bytes stream;
    std::vector<std::pair<uint64_t, int>> completions;  // frame, channel
};

const Bytes& WaveSamples(int index) {
    static const Bytes samples[] = {Quiet(3001, 1), Quiet(1700, 40), Quiet(501, 90)};
    return samples[index];
}

// A mono session at 11,025 Hz of the given output bits, its waves of the given bits, callbacks of
// 256 frames: the scenario's stream and the frames at which its completions came.
class WideSession : public OfflineMixerTest {
protected:
    Heard Render(const Scenario& scenario, uint16_t bits, uint16_t waveBits) {
        WriteIni(scenario.ini);
        Install();
        const int frameBytes = bits / 8;
        // Without ramps, whose 16-bit gains would be rounded otherwise than the widened 8-bit ones.
        Mixer mixer({.rate = 11025, .bits = bits, .readIni = true, .rampMs = 0});
        std::vector<sonomerge::Wave> waves;
        for (const Bytes& samples : {WaveSamples(0), WaveSamples(1), WaveSamples(2)})
            waves.push_back(waveBits == 16 ? Load(mixer, Widened(samples), {.bits = 16}) : Load(mixer, samples, {}));
        Heard heard;
        std::vector<sonomerge::Play> plays;
        for (const Step& step : scenario.steps) {
            switch (step.kind) {
                case Step::Play:
                    plays.push_back(mixer.play(step.channel, waves[size_t(step.wave)], step.options,
                                               [&heard, frameBytes](int channel) {
                                                   heard.completions.emplace_back(
                                                       platform::offline::elapsed() / uint64_t(frameBytes), channel);
                                               }));
                    break;
                case Step::Run: {
                    const Bytes bytes = platform::offline::advance(step.frames * uint32_t(frameBytes));
                    heard.stream.insert(heard.stream.end(), bytes.begin(), bytes.end());
                    break;
                }
                case Step::Flush:
                    mixer.flush(step.channel);
                    break;
                case Step::Stop:
                    plays[size_t(step.play)].stop();
                    break;
            }
        }
        waves.clear();
        return heard;
    }
};

struct WideCase {
    Scenario scenario;
    uint16_t waveBits;
};

void PrintTo(const WideCase& c, std::ostream* os) { *os << c.scenario.name << ", " << c.waveBits << "-bit waves"; }

class WideStream : public WideSession, public ::testing::WithParamInterface<WideCase> {};

// Every position, re-mix, loop and completion works in frames alike, so that the 16-bit
// stream is the 8-bit one widened, sample for sample and at the same frames.
TEST_P(WideStream, IsTheEightBitStreamWidened) {
    const Heard narrow = Render(GetParam().scenario, 8, 8);
    const Heard wide = Render(GetParam().scenario, 16, GetParam().waveBits);
    EXPECT_TRUE(SameStream(wide.stream, Widened(narrow.stream)));
    EXPECT_EQ(wide.completions, narrow.completions);
    EXPECT_FALSE(narrow.completions.empty());
}

const Scenario scenarios[] = {
    {"BackToBackTogetherAndLooped", "", {PlayOn(0, 0), PlayOn(0, 1), PlayOn(1, 2, {.loops = 3}), RunFor(9000)}},
    {"APlayMadeWhileAnotherSounds", "", {PlayOn(0, 0), RunFor(777), PlayOn(1, 2), RunFor(8000)}},
    {"AnIniWithTheClassicRemixKey", "[default]\nRemix=2\n", {PlayOn(0, 0), RunFor(777), PlayOn(1, 2), RunFor(9000)}},
    {"ReplacedAndHeld",
     "",
     {PlayOn(0, 0), RunFor(901), PlayOn(1, 1, {.wait = true}), PlayOn(0, 2, {.replace = true, .wait = true}),
      PlayOn(2, 2), RunFor(9000)}},
    {"FlushThenPlayAgain",
     "",
     {PlayOn(0, 2, {.loops = PlayOptions::endless}), PlayOn(1, 1), RunFor(1501), FlushOf(0), RunFor(3001), PlayOn(0, 0),
      RunFor(5000)}},
    {"StopWhileBothSound", "", {PlayOn(0, 0), PlayOn(1, 1), RunFor(803), StopOf(0), RunFor(5000)}},
    {"AnIniWithTheClassicBlockKeys",
     "[default]\nGoodWavePos=1\nWaveBlocks=2\n",
     {PlayOn(0, 0), RunFor(2501), PlayOn(0, 1), PlayOn(5, 2, {.replace = true}), RunFor(7000)}},
};

std::vector<WideCase> WideCases() {
    std::vector<WideCase> cases;
    for (const Scenario& scenario : scenarios)
        for (uint16_t waveBits : {8, 16}) cases.push_back({scenario, waveBits});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Scenarios, WideStream, ::testing::ValuesIn(WideCases()), [](const auto& info) {
    return std::string(info.param.scenario.name) + "_" + std::to_string(info.param.waveBits) + "BitWaves";
});

using WideOutput = WideSession;

// Two loud waves and an 8-bit one on three channels: each sample the sum of those sounding,
// clamped once; each play sounds its last sample; silence is 0.
TEST_F(WideOutput, SumsTheSamplesAndClampsOnce) {
    Install();
    Mixer mixer({.bits = 16});
    const Samples a = {30000, -30000, 20000, 32767, -32768, 1000, 7}, b = {30000, -30000, -20000, 1, -1, -1000};
    const Bytes c = {128, 255, 0, 255, 1};  // 0, 32,512, −32,768, 32,512, −32,512
    const sonomerge::Wave first = Load(mixer, BytesOf(a), {.bits = 16});
    const sonomerge::Wave second = Load(mixer, BytesOf(b), {.bits = 16});
    const sonomerge::Wave third = Load(mixer, c, {});
    mixer.play(0, first, {.wait = true});  // held, so that the three are placed together
    mixer.play(1, second, {.wait = true});
    mixer.play(2, third, {.loops = 1});
    // Sample 1 is −60,000 + 32,512 before its one clamp; in sample 5 the last samples of the
    // first two cancel; the third wave's second pass follows its first.
    const Samples expected = {32767, -27488, -32768, 32767, -32768, 0, 32519, -32768, 32512, -32512, 0, 0};
    EXPECT_EQ(SamplesOf(platform::offline::advance(24)), expected);
    EXPECT_EQ(SamplesOf(platform::offline::advance(2048)), Samples(1024, 0));
}

// Stereo frames of four bytes: a stereo 16-bit wave twice, the second right after the first's
// last frame, and a mono 8-bit wave taken to both sides; each play sounds its last frame.
TEST_F(WideOutput, StereoPlaysEndOnWholeFrames) {
    Install();
    Mixer mixer({.stereo = true, .bits = 16});
    ASSERT_EQ(mixer.settings().channels, 2);
    const Samples stereo = {100, -100, 200, -200, 300, -300};  // three frames
    const sonomerge::Wave both = Load(mixer, BytesOf(stereo), {.channels = 2, .bits = 16});
    const sonomerge::Wave mono = Load(mixer, {129, 130}, {});
    mixer.play(0, both, {.wait = true});
    mixer.play(0, both, {.wait = true});
    mixer.play(1, mono, {.loops = 1});
    // Channel 0: frames 0, 1, 2 of the first play, then 0, 1 of the second; channel 1: 256, 512,
    // 256, 512.
    const Samples expected = {356, 156, 712, 312, 556, -44, 612, 412, 200, -200};
    EXPECT_EQ(SamplesOf(platform::offline::advance(20)), expected);
}

// Calls land between any two callbacks: every place a stereo 16-bit play is
// given, and the mix position, stays on a whole frame of four bytes.
TEST_F(WideOutput, PositionsStayOnWholeFrames) {
    Install();
    Mixer mixer({.stereo = true, .rate = 22050, .bits = 16});
    const sonomerge::Wave wave = Load(mixer, Widened(Quiet(1234, 5)), {.rate = 22050, .bits = 16});
    const MixSession& session = detail::MixerAccess::SessionOf(mixer);
    const auto onFrames = [&session](const std::string& when) {
        EXPECT_EQ(session.Clock().MixPosition() % 4, 0) << when;
        for (int channel = 0; channel < ChannelCountMax; ++channel) {
            for (const PlayNode* node = session.Channels().Queue(channel); node; node = node->next) {
                EXPECT_EQ(node->startPosition % 4, 0) << when;
                if (node->endPosition != MAXINT) {
                    EXPECT_EQ(node->endPosition % 4, 0) << when;
                }
                EXPECT_EQ(node->length % 4, 0) << when;
            }
        }
    };
    for (int round = 0; round < 40; ++round) {
        platform::offline::advance(4 * uint32_t(37 + round * 13));
        mixer.play(round % 8, wave, {.replace = round % 2 == 0, .loops = uint16_t(round % 3)});
        onFrames("round " + std::to_string(round));
        if (round % 5 == 4) mixer.flush((round + 3) % 8);
    }
}

struct SettingsCase {
    const char* name;
    MixerOptions options;
    uint16_t channels;
    uint32_t rate;
    uint16_t bits;
    uint32_t bufferFrames;  // of each callback: the power of two nearest the buffer's time
};

void PrintTo(const SettingsCase& c, std::ostream* os) { *os << c.name; }

class WideSettings : public OfflineMixerTest, public ::testing::WithParamInterface<SettingsCase> {};

TEST_P(WideSettings, ReportWhatTheSessionSettledOn) {
    Install();
    Mixer mixer(GetParam().options);
    const SessionSettings settings = mixer.settings();
    EXPECT_EQ(settings.channels, GetParam().channels);
    EXPECT_EQ(settings.samplesPerSec, GetParam().rate);
    EXPECT_EQ(settings.bitsPerSample, GetParam().bits);
    EXPECT_EQ(settings.bufferFrames, GetParam().bufferFrames);
    EXPECT_EQ(settings.blockLength, 0);  // nothing is written ahead
    EXPECT_EQ(settings.blockCount, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WideSettings,
    ::testing::Values(
        SettingsCase{"SixteenBitStereoAt48000", {.stereo = true, .rate = 48000, .bits = 16}, 2, 48000, 16, 1024},
        // 16 ms round to 512 frames, 10.7 ms: raised to what lasts 16 ms at least.
        SettingsCase{"ShortestBufferAt48000", {.rate = 48000, .deviceBufferMs = 16}, 1, 48000, 8, 1024},
        SettingsCase{"ShortestBufferAt32000", {.rate = 32000, .deviceBufferMs = 16}, 1, 32000, 8, 512},
        SettingsCase{"LongestBufferAt22050", {.rate = 22050, .bits = 16, .deviceBufferMs = 500}, 1, 22050, 16, 8192},
        SettingsCase{"LowestRate", {.rate = 11025, .bits = 16}, 1, 11025, 16, 256},
        SettingsCase{"EightBitsAtAnyRate", {.rate = 32000}, 1, 32000, 8, 512},
        SettingsCase{"EightBitsByDefault", {}, 1, 11025, 8, 256}),
    [](const auto& info) { return info.param.name; });

}  // namespace
