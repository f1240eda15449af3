// The volume and pan of a Mixer's plays on the offline device: byte-exact streams with changes
// at known positions, heard from the next callback; unity and the centre as plain plays;
// misuse.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "mixer_state.h"
#include "sonomerge/mixer.h"
#include "tests/mixer/playing_fixture.h"

namespace {

using namespace sonomerge;
using namespace testing_support;

constexpr int Unity = 4096;  // the gains' fixed point: 1/4096ths

// A side's gain in the mixer's fixed point: pan is a balance, both sides at the volume at the
// centre, the far side falling linearly to silence at either end; mono ignores it.
struct Gains {
    int left, right;
};
Gains GainsOf(float volume, float pan, bool stereo) {
    const auto fixed = [](double gain) { return int(std::lround(gain * Unity)); };
    if (!stereo) return {fixed(volume), fixed(volume)};
    return {fixed(volume * std::min(1.0, 1.0 - pan)), fixed(volume * std::min(1.0, 1.0 + pan))};
}

// The bytes a device should emit for plays with gains that change at stream positions: each
// sample and its silence scaled to 16ths of a step and rounded down, their sum to the nearest
// step with halves up, clamped.
class GainedStream {
public:
    explicit GainedStream(size_t length) : sixteenths_(length, 0) {}

    struct From {
        size_t position;
        Gains gains;
    };
    // A play of source from position on, passes times over, every byte, at the gains in effect
    // at each byte (unity before the first change); left bytes are the even ones.
    GainedStream& Play(size_t position, const Bytes& source, const std::vector<From>& changes, size_t passes = 1) {
        size_t next = 0;
        Gains gains{Unity, Unity};
        for (size_t i = 0; i < passes * source.size() && position + i < sixteenths_.size(); ++i) {
            const size_t at = position + i;
            while (next < changes.size() && changes[next].position <= at) gains = changes[next++].gains;
            const int gain = at % 2 ? gains.right : gains.left;
            sixteenths_[at] += int(std::floor(source[i % source.size()] * gain / 256.0) - std::floor(gain / 2.0));
        }
        return *this;
    }

    Bytes Result() const {
        Bytes bytes(sixteenths_.size());
        for (size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = uint8_t(std::clamp(128 + int(std::floor((sixteenths_[i] + 8) / 16.0)), 0, 255));
        return bytes;
    }

private:
    std::vector<int> sixteenths_;
};

sonomerge::Wave Load(Mixer& mixer, const Bytes& samples) {
    const SessionSettings settings = mixer.settings();
    const Bytes image = WavImage({.channels = settings.channels, .rate = settings.samplesPerSec}, samples);
    return mixer.load(std::as_bytes(std::span(image)));
}

Bytes Emitted(uint32_t bytes) { return platform::offline::advance(bytes); }

void Append(Bytes& to, const Bytes& bytes) { to.insert(to.end(), bytes.begin(), bytes.end()); }

// Where the next callback the mixer mixes starts.
size_t MixPosition(const Mixer& mixer) { return size_t(detail::MixerAccess::SessionOf(mixer).Clock().MixPosition()); }

// A Mixer on the offline device: a change is heard from the next callback; without ramps, so
// that every change is a plain step where it applies.
MixerOptions ByTheDevice(bool stereo = false) { return {.stereo = stereo, .rampMs = 0}; }

class FacadeVoice : public OfflineMixerTest {
protected:
    void SetUp() override { Install(); }
};

struct VoiceChange {
    uint32_t after;  // bytes heard before it
    std::optional<float> volume;
    std::optional<float> pan;
};

struct VoiceCase {
    const char* name;
    bool stereo;
    PlayOptions options;  // of the play whose voice changes
    std::vector<VoiceChange> changes;
};
std::ostream& operator<<(std::ostream& out, const VoiceCase& c) { return out << c.name; }

class FacadeVoiceChanges : public FacadeVoice, public ::testing::WithParamInterface<VoiceCase> {};

// A play whose voice changes, beside one at unity on another channel: the two are summed by
// their gains and clamped once, and each change is heard from the callback mixed after it.
TEST_P(FacadeVoiceChanges, AreHeardFromTheNextCallback) {
    const VoiceCase& c = GetParam();
    constexpr uint32_t Length = 44000;
    Mixer mixer(ByTheDevice(c.stereo));
    ASSERT_EQ(mixer.settings().channels, c.stereo ? 2 : 1);
    const Bytes changing = Pattern(20000, 5), beside = Pattern(3000, 90);
    const sonomerge::Wave first = Load(mixer, changing), second = Load(mixer, beside);
    Play play = mixer.play(0, first, c.options);
    mixer.play(1, second);  // with the first, at the frame mixed next
    std::vector<GainedStream::From> gains{{0, GainsOf(c.options.volume, c.options.pan, c.stereo)}};
    Bytes heard;
    for (const VoiceChange& change : c.changes) {
        Append(heard, Emitted(change.after - uint32_t(heard.size())));
        const size_t from = MixPosition(mixer);
        ASSERT_GT(from, heard.size());  // the buffer mixed ahead keeps what it was mixed with
        if (change.volume) play.setVolume(*change.volume);
        if (change.pan) play.setPan(*change.pan);
        EXPECT_EQ(play.volume(), change.volume.value_or(play.volume()));
        EXPECT_EQ(play.pan(), change.pan.value_or(play.pan()));
        gains.push_back({from, GainsOf(play.volume(), play.pan(), c.stereo)});
    }
    Append(heard, Emitted(Length - uint32_t(heard.size())));
    const Bytes expected =
        GainedStream(Length).Play(0, changing, gains, c.options.loops + 1u).Play(0, beside, {}).Result();
    EXPECT_TRUE(SameStream(heard, expected));
    EXPECT_FALSE(play.active());
}

const VoiceCase voiceCases[] = {
    {"VolumeDownAndBackToUnity", false, {}, {{3000, 0.5f, {}}, {7000, 0.3f, {}}, {11000, 1.0f, {}}}},
    {"StartingVolumeThenSilence", false, {.volume = 0.5f}, {{5000, 0.0f, {}}}},
    {"PanAcrossInStereo", true, {}, {{3000, {}, -1.0f}, {7000, {}, 0.5f}, {11000, {}, 0.0f}}},
    {"StartingVolumeAndPanInStereo", true, {.volume = 0.8f, .pan = -0.3f}, {{6000, 0.4f, {}}, {9000, {}, 1.0f}}},
    {"PanIgnoredInMono", false, {.pan = -1.0f}, {{4000, {}, 1.0f}}},
    {"LoopsKeepTheirVolume", false, {.loops = 1, .volume = 0.7f}, {{14000, 0.2f, {}}}},
};
INSTANTIATE_TEST_SUITE_P(Cases, FacadeVoiceChanges, ::testing::ValuesIn(voiceCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Set back to unity and the centre, or given them from the start, plays sound as plays without
// a voice: the bytes of the plain rule.
TEST_F(FacadeVoice, UnityAndTheCentreAreTheBytesOfPlainPlays) {
    Mixer mixer(ByTheDevice(true));
    const Bytes firstSamples = Pattern(9000, 5), secondSamples = Pattern(4000, 70);
    const sonomerge::Wave first = Load(mixer, firstSamples), second = Load(mixer, secondSamples);
    Play play = mixer.play(0, first, {.volume = 1, .pan = 0});
    mixer.play(1, second);
    play.setVolume(0.5f);
    play.setPan(0.25f);
    play.setVolume(1);
    play.setPan(0);
    const Bytes heard = Emitted(12000);
    EXPECT_TRUE(
        SameStream(heard, ExpectedStream(12000).PlayWhole(0, firstSamples).PlayWhole(0, secondSamples).Result()));
}

// A play held back takes its voice along when it is placed.
TEST_F(FacadeVoice, AHeldBackPlayKeepsTheVolumeSetMeanwhile) {
    Mixer mixer(ByTheDevice());
    const Bytes samples = Pattern(5000, 9);
    const sonomerge::Wave wave = Load(mixer, samples), silence = Load(mixer, Bytes(100, 128));
    Play held = mixer.play(0, wave, {.wait = true});
    held.setVolume(0.25f);
    EXPECT_EQ(held.volume(), 0.25f);
    mixer.play(1, silence);
    const Bytes heard = Emitted(8000);
    EXPECT_TRUE(SameStream(heard, GainedStream(8000).Play(0, samples, {{0, GainsOf(0.25f, 0, false)}}).Result()));
}

// A 16-bit session multiplies the signed samples by the same gains, exactly, and rounds the sum
// once, halves up: a pan change is heard from the next callback there too.
TEST_F(FacadeVoice, SixteenBitSamplesTakeTheSameGains) {
    Mixer mixer({.stereo = true, .bits = 16, .rampMs = 0});
    ASSERT_EQ(mixer.settings().bitsPerSample, 16);
    std::vector<int16_t> samples(20000);
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = int16_t(i * 2731 + i / 7);
    Bytes bytes(samples.size() * 2);
    std::memcpy(bytes.data(), samples.data(), bytes.size());
    const Bytes image = WavImage({.channels = 2, .rate = mixer.settings().samplesPerSec, .bits = 16}, bytes);
    const sonomerge::Wave wave = mixer.load(std::as_bytes(std::span(image)));
    Play play = mixer.play(0, wave, {.volume = 0.5f, .pan = -0.5f});
    Bytes heard = Emitted(4000);
    const size_t from = MixPosition(mixer) / 2;  // in samples
    play.setPan(1);
    Append(heard, Emitted(12000));
    std::vector<int16_t> expected(heard.size() / 2);
    for (size_t i = 0; i < expected.size(); ++i) {
        const Gains gains = i < from ? GainsOf(0.5f, -0.5f, true) : GainsOf(0.5f, 1, true);
        const double product = double(samples[i]) * (i % 2 ? gains.right : gains.left);
        expected[i] = int16_t(std::clamp(std::floor((product + Unity / 2) / Unity), -32768.0, 32767.0));
    }
    std::vector<int16_t> got(expected.size());
    std::memcpy(got.data(), heard.data(), heard.size());
    EXPECT_EQ(got, expected);
}

struct BadValue {
    const char* name;
    bool volume;  // else pan
    float value;
    std::string message;
};
std::ostream& operator<<(std::ostream& out, const BadValue& c) { return out << c.name; }

class FacadeVoiceOutOfRange : public FacadeVoice, public ::testing::WithParamInterface<BadValue> {
protected:
    static void ExpectInvalid(const std::function<void()>& call, const std::string& message) {
        try {
            call();
            ADD_FAILURE() << "no failure";
        } catch (const Error& error) {
            EXPECT_EQ(error.code(), Errc::InvalidArgument);
            EXPECT_EQ(error.what(), message);
        }
    }
};

// Raised alike by the setters, on a play active or not, and by play(), which then queues nothing.
TEST_P(FacadeVoiceOutOfRange, RaisesInvalidArgument) {
    const BadValue& c = GetParam();
    Mixer mixer(ByTheDevice(true));
    const sonomerge::Wave wave = Load(mixer, Pattern(3000));
    Play play = mixer.play(0, wave, {.volume = 0.5f, .pan = 0.5f});
    const auto set = [&](Play& target) { c.volume ? target.setVolume(c.value) : target.setPan(c.value); };
    ExpectInvalid([&] { set(play); }, c.message);
    EXPECT_EQ(play.volume(), 0.5f);  // unchanged
    EXPECT_EQ(play.pan(), 0.5f);
    Play none;
    ExpectInvalid([&] { set(none); }, c.message);
    mixer.flushAll();
    ExpectInvalid([&] { mixer.play(1, wave, c.volume ? PlayOptions{.volume = c.value} : PlayOptions{.pan = c.value}); },
                  c.message);
    EXPECT_FALSE(mixer.busy());
}

const BadValue badValues[] = {
    {"VolumeBelowZero", true, -0.01f, "Invalid volume -0.01: it must lie between 0 and 1"},
    {"VolumeAboveOne", true, 1.01f, "Invalid volume 1.01: it must lie between 0 and 1"},
    {"VolumeJustAboveOne", true, std::nextafter(1.0f, 2.0f), "Invalid volume 1.0000001: it must lie between 0 and 1"},
    {"PanJustPastTheLeft", false, std::nextafter(-1.0f, -2.0f), "Invalid pan -1.0000001: it must lie between -1 and 1"},
    {"VolumeNotANumber", true, std::numeric_limits<float>::quiet_NaN(),
     "Invalid volume nan: it must lie between 0 and 1"},
    {"PanPastTheLeft", false, -1.5f, "Invalid pan -1.5: it must lie between -1 and 1"},
    {"PanPastTheRight", false, std::numeric_limits<float>::infinity(), "Invalid pan inf: it must lie between -1 and 1"},
    {"PanNotANumber", false, std::numeric_limits<float>::quiet_NaN(), "Invalid pan nan: it must lie between -1 and 1"},
};
INSTANTIATE_TEST_SUITE_P(Cases, FacadeVoiceOutOfRange, ::testing::ValuesIn(badValues),
                         [](const auto& info) { return std::string(info.param.name); });

// Stopped, finished, never made or outliving its mixer: a play no longer active is left be.
TEST_F(FacadeVoice, APlayNoLongerActiveIsLeftBe) {
    Play outlived;
    {
        Mixer mixer(ByTheDevice());
        const sonomerge::Wave wave = Load(mixer, Pattern(500));
        outlived = mixer.play(0, wave, {.loops = PlayOptions::endless});
    }
    Mixer mixer(ByTheDevice());
    const sonomerge::Wave wave = Load(mixer, Pattern(500));
    Play stopped = mixer.play(0, wave, {.volume = 0.5f});
    Play finished = mixer.play(1, wave);
    stopped.stop();
    Emitted(8000);
    ASSERT_FALSE(finished.active());
    Play never;
    for (Play* play : {&outlived, &stopped, &finished, &never}) {
        play->setVolume(0.25f);
        play->setPan(-1);
        EXPECT_EQ(play->volume(), 0);
        EXPECT_EQ(play->pan(), 0);
    }
    EXPECT_FALSE(mixer.busy());
    EXPECT_TRUE(SameStream(Emitted(4000), Bytes(4000, 128)));  // nothing of them sounds again
}

}  // namespace
