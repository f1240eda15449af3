// Ramps and fades of a Mixer's plays and streams on the offline output: no change clicks (the largest step of
// the waveform stays within the content's own), while without a ramp the same change is a step;
// a change that moves no gain leaves the bytes be; a ramp is the same bytes however the blocks and
// renders cut it; a stopped play or stream fades out and is gone at once; the values refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "sonomerge/mixer.h"
#include "tests/mixer/playing_fixture.h"
#include "tests/mixer/waveform_steps.h"
#include "tests/support/wav_builder.h"

namespace {

using namespace sonomerge;
using namespace testing_support;
using std::chrono::milliseconds;

using Format = SampleFormat;

MixerOptions OfflineIn(const Format& format, int rampMs) {
    return {.stereo = format.stereo, .rate = 11025, .bits = format.bits, .offline = true, .rampMs = rampMs};
}

Bytes ImageOf(const Format& format, const Bytes& samples) {
    return WavImage({.channels = uint16_t(format.stereo ? 2 : 1), .rate = 11025, .bits = uint16_t(format.bits)},
                    samples);
}

sonomerge::Wave Load(Mixer& mixer, const Format& format, const Bytes& samples) {
    const Bytes image = ImageOf(format, samples);
    return mixer.load(std::as_bytes(std::span(image)));
}

// The samples as a WAV file in the folder, for a stream.
std::filesystem::path Written(const TempFolder& folder, const Format& format, const Bytes& samples) {
    const Bytes image = ImageOf(format, samples);
    const std::filesystem::path file = folder.path() / "samples.wav";
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(image.data()), std::streamsize(image.size()));
    return file;
}

Bytes Render(Mixer& mixer, std::size_t frames) {
    const std::vector<std::byte> bytes = mixer.render(frames);
    const auto* first = reinterpret_cast<const uint8_t*>(bytes.data());
    return Bytes(first, first + bytes.size());
}

// Frames rendered before and after the change; the play starts after Lead frames of silence.
constexpr size_t Lead = 300, Before = 2000, After = 3000;

// A change of a play, or of a stream of the same wave from its file.
struct Change {
    const char* name;
    bool needsStereo;
    PlayOptions options;  // of the changed play
    std::function<void(Mixer&, Play&)> make;
    bool streamed = false;
    StreamOptions streamOptions{};
    std::function<void(Stream&)> makeStream{};
    // None: the play or stream starts at the change, fading in.
    bool FadesIn() const { return !make && !makeStream; }
};

const Change changes[] = {
    {"VolumeDown", false, {.loops = PlayOptions::endless}, [](Mixer&, Play& play) { play.setVolume(0.1f); }},
    {"PanToOneSide", true, {.loops = PlayOptions::endless}, [](Mixer&, Play& play) { play.setPan(1); }},
    {"Stop", false, {.loops = PlayOptions::endless}, [](Mixer&, Play& play) { play.stop(); }},
    {"Flush", false, {.loops = PlayOptions::endless}, [](Mixer& mixer, Play&) { mixer.flush(0); }},
    {"Close", false, {.loops = PlayOptions::endless}, [](Mixer& mixer, Play&) { mixer.close(0); }},
    // The play starts at the change, on the peak of its cosine: a fade-in of the Mixer's ramp.
    {"FadeIn", false, {.loops = PlayOptions::endless, .fadeInMs = 5}, {}},
    {"StreamVolumeDown", false, {}, {}, true, {.loops = PlayOptions::endless}, [](Stream& s) { s.setVolume(0.1f); }},
    {"StreamPanToOneSide", true, {}, {}, true, {.loops = PlayOptions::endless}, [](Stream& s) { s.setPan(1); }},
    {"StreamStop", false, {}, {}, true, {.loops = PlayOptions::endless}, [](Stream& s) { s.stop(); }},
    {"StreamFadeIn", false, {}, {}, true, {.loops = PlayOptions::endless, .fadeInMs = 5}, {}},
};

using StepCase = FormatCase<Change>;

// The output around the change, with the Mixer's ramp; the play or stream runs at unity before it.
Bytes HeardAroundTheChange(const StepCase& c, int rampMs, const TempFolder& folder) {
    Mixer mixer(OfflineIn(c.format, rampMs));
    const Bytes cosine = Cosine(c.format, 4);
    const sonomerge::Wave wave = Load(mixer, c.format, cosine);
    const std::filesystem::path file = Written(folder, c.format, cosine);
    PlayOptions options = c.change->options;
    StreamOptions streamOptions = c.change->streamOptions;
    if (rampMs == 0) options.fadeInMs = streamOptions.fadeInMs = 0;
    Play play;
    Stream stream;
    const auto start = [&] {
        if (c.change->streamed)
            stream = mixer.stream(file, streamOptions);
        else
            play = mixer.play(0, wave, options);
    };
    Bytes heard = Render(mixer, Lead);
    if (!c.change->FadesIn()) start();
    const Bytes before = Render(mixer, Before);
    heard.insert(heard.end(), before.begin(), before.end());
    if (c.change->FadesIn())
        start();
    else if (c.change->streamed)
        c.change->makeStream(stream);
    else
        c.change->make(mixer, play);
    const Bytes after = Render(mixer, After);
    heard.insert(heard.end(), after.begin(), after.end());
    return heard;
}

class FacadeRampSteps : public OfflineMixerTest, public ::testing::WithParamInterface<StepCase> {};

// A play that starts at once steps from silence to its first sample as the content would; a
// fade-in is there to soften a start on a peak, so the content's own steps are those of its loop.
TEST_P(FacadeRampSteps, StayWithinTheContentsOwnLargestStep) {
    const StepCase& c = GetParam();
    const int own = LargestStep(c.format, Cosine(c.format, 4));
    const Bytes ramped = HeardAroundTheChange(c, 5, Folder());
    // The changed play's start is left out: it starts on a peak unless it fades in.
    const size_t frameBytes = c.format.FrameBytes();
    const size_t from = c.change->FadesIn() ? 0 : (Lead + 1) * frameBytes;
    const Bytes ramp(ramped.begin() + std::ptrdiff_t(from), ramped.end());
    EXPECT_LE(LargestStep(c.format, ramp), own * 3 / 2) << "content's own largest step " << own;
    // The fixture catches the click: without a ramp the same change steps well past the content.
    const Bytes stepped = HeardAroundTheChange(c, 0, Folder());
    const Bytes step(stepped.begin() + std::ptrdiff_t(from), stepped.end());
    EXPECT_GT(LargestStep(c.format, step), own * 3 / 2) << "content's own largest step " << own;
}

INSTANTIATE_TEST_SUITE_P(Changes, FacadeRampSteps, ::testing::ValuesIn(InEveryFormat(changes)),
                         [](const auto& info) { return NameOf(info.param); });

using FacadeRamps = OfflineMixerTest;

const Format Mono8{8, false};
constexpr size_t RampFrames = 55;  // 5 ms at 11,025 Hz

// Stopped, a play is no longer active and its completion is never called; it is heard fading for
// the ramp from where the stop applies (the frame heard: the written blocks are mixed again), and
// the play queued behind it, endless as it was, starts as its fade ends.
TEST_F(FacadeRamps, AStoppedPlayFadesOutAndIsGoneAtOnce) {
    Mixer mixer(OfflineIn(Mono8, 5));
    const Bytes behindSamples = Pattern(400, 9);
    const sonomerge::Wave loop = Load(mixer, Mono8, Cosine(Mono8, 4)), behind = Load(mixer, Mono8, behindSamples);
    int stoppedDone = 0, behindDone = 0;
    Play play = mixer.play(0, loop, {.loops = PlayOptions::endless}, [&](int) { ++stoppedDone; });
    mixer.play(0, behind, {}, [&](int) { ++behindDone; });
    Render(mixer, 1000);
    play.stop();
    EXPECT_FALSE(play.active());
    EXPECT_EQ(play.volume(), 0);
    const Bytes heard = Render(mixer, 2000);
    const Bytes fade(heard.begin(), heard.begin() + RampFrames);
    EXPECT_GT(LargestStep(Mono8, fade), 0);                                   // it still sounds
    EXPECT_LE(int(*std::max_element(fade.end() - 5, fade.end())), 128 + 10);  // all but gone
    EXPECT_TRUE(std::equal(behindSamples.begin(), behindSamples.end(), heard.begin() + RampFrames));
    EXPECT_TRUE(std::all_of(heard.begin() + RampFrames + 400, heard.end(), [](uint8_t b) { return b == 128; }));
    EXPECT_EQ(stoppedDone, 0);
    EXPECT_EQ(behindDone, 1);
}

// A fading play is still heard, but nothing is waited for: it is never announced.
TEST_F(FacadeRamps, AFadingPlayIsSoundingButNotBusy) {
    Mixer mixer(OfflineIn(Mono8, 5));
    const sonomerge::Wave wave = Load(mixer, Mono8, Cosine(Mono8, 40));
    Play play = mixer.play(0, wave);
    Render(mixer, 500);
    ASSERT_TRUE(mixer.busy());
    play.stop();
    EXPECT_FALSE(mixer.busy());
    EXPECT_TRUE(mixer.sounding());
    Render(mixer, 3000);
    EXPECT_FALSE(mixer.sounding());
}

// A replacing play cannot sound beside what it replaces on one channel: that fades out first,
// and the new play starts as the fade ends.
TEST_F(FacadeRamps, AReplacingPlayFollowsTheFadeOfWhatItReplaces) {
    Mixer mixer(OfflineIn(Mono8, 5));
    const Bytes next = Pattern(700, 3);
    const sonomerge::Wave loop = Load(mixer, Mono8, Cosine(Mono8, 4)), replacing = Load(mixer, Mono8, next);
    Play old = mixer.play(0, loop, {.loops = PlayOptions::endless});
    Render(mixer, 1000);
    const Play play = mixer.play(0, replacing, {.replace = true});
    EXPECT_FALSE(old.active());
    const Bytes heard = Render(mixer, 3000);
    EXPECT_GT(LargestStep(Mono8, Bytes(heard.begin(), heard.begin() + RampFrames)), 0);
    EXPECT_TRUE(std::equal(next.begin(), next.end(), heard.begin() + RampFrames));
    EXPECT_FALSE(play.active());
}

// A wave freed while its play sounds: the play fades out from the mix position over the ramp,
// its samples kept until the fade has been mixed, and is silent after (run under ASan too).
TEST_F(FacadeRamps, AWaveFreedWhileItsPlaySoundsIsReadUntilTheFadeEnds) {
    constexpr size_t LongRamp = 5512;  // 500 ms at 11,025 Hz
    Mixer mixer(OfflineIn(Mono8, 500));
    sonomerge::Wave wave = Load(mixer, Mono8, Cosine(Mono8, 4));
    const Play play = mixer.play(0, wave, {.loops = PlayOptions::endless});
    Render(mixer, 1000);
    const size_t from = size_t(mixer.renderedFrames()) + 4 * 512;  // behind the written blocks, at most
    wave.reset();
    EXPECT_FALSE(play.active());
    const Bytes after = Render(mixer, from + LongRamp + 1000);
    const auto silent = [](uint8_t b) { return b == 128; };
    EXPECT_FALSE(
        std::all_of(after.begin() + std::ptrdiff_t(from), after.begin() + std::ptrdiff_t(from + 1000), silent));
    EXPECT_TRUE(std::all_of(after.end() - 1000, after.end(), silent));
    EXPECT_LE(LargestStep(Mono8, after), LargestStep(Mono8, Cosine(Mono8, 4)) * 3 / 2);
}

// The gains a play is mixed with are what the calls set, whatever the ramps in between: calls
// that move no gain leave the stream as it is without them.
TEST_F(FacadeRamps, ACallThatMovesNoGainLeavesTheBytesBe) {
    const std::vector<std::pair<const char*, std::function<void(Play&)>>> calls{
        {"the same volume", [](Play& play) { play.setVolume(0.5f); }},
        {"the same volume slowly", [](Play& play) { play.fadeVolume(0.5f, milliseconds(300)); }},
        {"a pan in mono", [](Play& play) { play.setPan(-1); }},
        {"a fade to the volume there already", [](Play& play) { play.fadeVolume(0.5f, milliseconds(0)); }},
    };
    const Bytes samples = Pattern(6000, 4);
    const auto heard = [&](const std::function<void(Play&)>& call) {
        Mixer mixer(OfflineIn(Mono8, 5));
        const sonomerge::Wave wave = Load(mixer, Mono8, samples);
        Play play = mixer.play(0, wave, {.volume = 0.5f});
        Bytes bytes = Render(mixer, 1500);
        if (call) call(play);
        const Bytes rest = Render(mixer, 5000);
        bytes.insert(bytes.end(), rest.begin(), rest.end());
        return bytes;
    };
    const Bytes untouched = heard({});
    for (const auto& [name, call] : calls) EXPECT_TRUE(SameStream(heard(call), untouched)) << name;
}

// A long fade-in, a fade of the volume inside it and a long fade-out, of a play and of a stream,
// rendered in pieces of any size: the same bytes, their gains being those of the stream
// positions, whatever the callbacks that mix them.
TEST_F(FacadeRamps, ARampIsTheSameBytesHoweverTheRendersCutIt) {
    const Format format{16, true};
    const Bytes cosine = Cosine(format, 7);
    const std::filesystem::path file = Written(Folder(), format, cosine);
    const auto heard = [&](size_t piece, bool streamed) {
        Mixer mixer(OfflineIn(format, 5));
        const sonomerge::Wave wave = Load(mixer, format, cosine);
        const auto render = [&](size_t frames, Bytes& into) {
            for (size_t done = 0; done < frames; done += piece) {
                const Bytes bytes = Render(mixer, std::min(piece, frames - done));
                into.insert(into.end(), bytes.begin(), bytes.end());
            }
        };
        Play play;
        Stream stream;
        if (streamed)
            stream = mixer.stream(file, {.loops = PlayOptions::endless, .fadeInMs = 300});
        else
            play = mixer.play(0, wave, {.loops = PlayOptions::endless, .fadeInMs = 300});
        Bytes bytes;
        render(1200, bytes);
        streamed ? stream.fadeVolume(0.4f, milliseconds(100)) : play.fadeVolume(0.4f, milliseconds(100));
        render(1300, bytes);  // the stop lands inside the fade-in
        streamed ? stream.stop(milliseconds(200)) : play.stop(milliseconds(200));
        render(4000, bytes);
        return bytes;
    };
    for (const bool streamed : {false, true}) {
        const Bytes whole = heard(10000, streamed);
        EXPECT_GT(LargestStep(format, whole), 0);
        for (const size_t piece : {size_t(1), size_t(97), size_t(333), size_t(2500)})
            EXPECT_TRUE(SameStream(heard(piece, streamed), whole))
                << (streamed ? "a stream, " : "a play, ") << piece << "-frame renders";
    }
}

// Stopped, a stream is no longer active and its completion is never called; it is heard fading
// for the ramp from the next frame rendered, then is silent and gone.
TEST_F(FacadeRamps, AStoppedStreamFadesOutAndIsGoneAtOnce) {
    Mixer mixer(OfflineIn(Mono8, 5));
    int done = 0;
    Stream stream = mixer.stream(Written(Folder(), Mono8, Cosine(Mono8, 4)), {.loops = PlayOptions::endless},
                                 [&](const StreamEnd&) { ++done; });
    Render(mixer, 1000);
    stream.stop();
    EXPECT_FALSE(stream.active());
    EXPECT_EQ(stream.volume(), 0);
    const Bytes heard = Render(mixer, 2000);
    const Bytes fade(heard.begin(), heard.begin() + RampFrames);
    EXPECT_GT(LargestStep(Mono8, fade), 0);                                   // it still sounds
    EXPECT_LE(int(*std::max_element(fade.end() - 5, fade.end())), 128 + 10);  // all but gone
    EXPECT_TRUE(std::all_of(heard.begin() + RampFrames, heard.end(), [](uint8_t b) { return b == 128; }));
    Render(mixer, 1);
    EXPECT_FALSE(mixer.sounding());
    EXPECT_EQ(done, 0);
}

struct Refusal {
    const char* name;
    std::function<void(Mixer&, const sonomerge::Wave&, const std::filesystem::path&)> call;
    std::string message;
};
std::ostream& operator<<(std::ostream& out, const Refusal& c) { return out << c.name; }

class FacadeRampRefusals : public OfflineMixerTest, public ::testing::WithParamInterface<Refusal> {};

// Refused as a volume out of range is, and the play goes on as it was.
TEST_P(FacadeRampRefusals, NameTheValue) {
    const Refusal& c = GetParam();
    Mixer mixer(OfflineIn(Mono8, 5));
    const sonomerge::Wave wave = Load(mixer, Mono8, Pattern(3000, 2));
    try {
        c.call(mixer, wave, Written(Folder(), Mono8, Pattern(3000, 2)));
        FAIL() << "no failure";
    } catch (const Error& error) {
        EXPECT_EQ(error.code(), Errc::InvalidArgument);
        EXPECT_EQ(error.what(), c.message);
    }
}

const Refusal refusals[] = {
    {"FadeToAVolumeOutOfRange",
     [](Mixer& mixer, const sonomerge::Wave& wave, const std::filesystem::path&) {
         mixer.play(0, wave).fadeVolume(1.5f, milliseconds(10));
     },
     "Invalid volume 1.5: it must lie between 0 and 1"},
    {"FadeOverNegativeTime",
     [](Mixer& mixer, const sonomerge::Wave& wave, const std::filesystem::path&) {
         mixer.play(0, wave).fadeVolume(0.5f, milliseconds(-1));
     },
     "Invalid fade time -1 ms: it must lie between 0 and 60000 ms"},
    {"StopOverMoreThanAMinute",
     [](Mixer& mixer, const sonomerge::Wave& wave, const std::filesystem::path&) {
         mixer.play(0, wave).stop(milliseconds(60001));
     },
     "Invalid fade-out 60001 ms: it must lie between 0 and 60000 ms"},
    {"FadeInOfNegativeTime",
     [](Mixer& mixer, const sonomerge::Wave& wave, const std::filesystem::path&) {
         mixer.play(0, wave, {.fadeInMs = -5});
     },
     "Invalid fade-in -5 ms: it must lie between 0 and 60000 ms"},
    // Checked before it is known whether the play is still there, as a volume is.
    {"StopOfAStalePlayOverNegativeTime",
     [](Mixer& mixer, const sonomerge::Wave& wave, const std::filesystem::path&) {
         Play play = mixer.play(0, wave);
         play.stop(milliseconds(0));
         play.stop(milliseconds(-3));
     },
     "Invalid fade-out -3 ms: it must lie between 0 and 60000 ms"},
    // A stream's, as a play's.
    {"StreamFadeToAVolumeOutOfRange",
     [](Mixer& mixer, const sonomerge::Wave&, const std::filesystem::path& file) {
         mixer.stream(file).fadeVolume(1.5f, milliseconds(10));
     },
     "Invalid volume 1.5: it must lie between 0 and 1"},
    {"StreamFadeOverMoreThanAMinute",
     [](Mixer& mixer, const sonomerge::Wave&, const std::filesystem::path& file) {
         mixer.stream(file).fadeVolume(0.5f, milliseconds(60001));
     },
     "Invalid fade time 60001 ms: it must lie between 0 and 60000 ms"},
    {"StreamStopOverNegativeTime",
     [](Mixer& mixer, const sonomerge::Wave&, const std::filesystem::path& file) {
         mixer.stream(file).stop(milliseconds(-1));
     },
     "Invalid fade-out -1 ms: it must lie between 0 and 60000 ms"},
    {"StreamFadeInOfMoreThanAMinute",
     [](Mixer& mixer, const sonomerge::Wave&, const std::filesystem::path& file) {
         mixer.stream(file, {.fadeInMs = 60001});
     },
     "Invalid fade-in 60001 ms: it must lie between 0 and 60000 ms"},
    {"StopOfAStaleStreamOverNegativeTime",
     [](Mixer& mixer, const sonomerge::Wave&, const std::filesystem::path& file) {
         Stream stream = mixer.stream(file);
         stream.stop(milliseconds(0));
         stream.stop(milliseconds(-3));
     },
     "Invalid fade-out -3 ms: it must lie between 0 and 60000 ms"},
};
INSTANTIATE_TEST_SUITE_P(Cases, FacadeRampRefusals, ::testing::ValuesIn(refusals),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FacadeRamps, ARampOutOfRangeIsRefusedFromTheOptionsAndTheIni) {
    EXPECT_EQ(FailureOf([] { Mixer mixer({.offline = true, .rampMs = 501}); }),
              "rampMs 501 is out of range 0..500 (MixerOptions)");
    WriteIni("[general]\nRampMs=-2\n");
    EXPECT_EQ(FailureOf([] { Mixer mixer({.readIni = true, .offline = true}); }),
              "rampMs -2 is out of range 0..500 (SONOMERGE.INI [general] RampMs)");
}

}  // namespace
