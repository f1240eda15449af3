// A Mixer on SDL's disk driver, which calls back on SDL's audio thread at the pace that
// SDL_DISKAUDIODELAY sets and records every buffer it is handed. Calls made between callbacks
// are heard from the next one, and made at the same frames they render offline byte for byte;
// the owner's stalls cut nothing, and the completions due meanwhile come in order at its next pump;
// waves freed while a callback mixes them outlive the mix. Streams fed by the decoder thread
// play without a gap, as they render offline.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "sonomerge/mixer.h"
#include "tests/mixer/playing_fixture.h"
#include "tests/mixer/sound_file_writer.h"
#include "tests/platform/scoped_environment.h"
#include "tests/support/sound_files.h"
#include "tests/support/temp_folder.h"
#include "tests/support/wav_builder.h"

namespace {

using namespace sonomerge;
using namespace testing_support;
using namespace std::chrono_literals;

Bytes ReadRecording(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), {});
}

// SDL writes silence while a device it has just opened is still paused, before the first
// callback: the recording from the first callback on. Whole buffers are skipped, so that the
// first sound heard lies where it was mixed, firstSound bytes into the stream.
Bytes FromTheFirstCallback(const Bytes& recording, size_t firstSound, size_t bufferBytes, uint8_t silence) {
    const auto sound = std::find_if(recording.begin(), recording.end(), [silence](uint8_t b) { return b != silence; });
    const size_t at = size_t(sound - recording.begin());
    const size_t skipped = at < firstSound ? 0 : (at - firstSound) / bufferBytes * bufferBytes;
    return Bytes(recording.begin() + std::ptrdiff_t(skipped), recording.end());
}

// Waits on the owner's thread until the callbacks have mixed exactly frame frames, so that a
// call made now falls between two callbacks; false when that frame went by unseen.
bool AtFrame(const Mixer& mixer, uint64_t frame) {
    const auto deadline = std::chrono::steady_clock::now() + 30s;  // a guard, not a measure
    while (mixer.renderedFrames() < frame && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(1ms);
    return mixer.renderedFrames() == frame;
}

// SDL's disk driver recording into a file of the folder, one buffer each delay milliseconds.
struct DiskDevice {
    DiskDevice(const TempFolder& folder, const char* delay)
        : recording((folder.path() / "recording.raw").string()), config("XDG_CONFIG_HOME", folder.path().string()),
          driver("SDL_AUDIODRIVER", "disk"), file("SDL_DISKAUDIOFILE", recording), pace("SDL_DISKAUDIODELAY", delay) {}

    std::string recording;
    ScopedEnvironment config, driver, file, pace;
};

// One call of the script, made when the callbacks have mixed `callback` buffers.
struct Call {
    int callback;
    std::function<void(Mixer&, std::vector<Play>&, const std::vector<sonomerge::Wave>&)> make;
};

const MixerOptions StereoWide{.stereo = true, .bits = 16};

std::vector<sonomerge::Wave> Waves(Mixer& mixer) {
    std::vector<sonomerge::Wave> waves;
    for (const auto& [length, seed] : {std::pair{30000, 1}, {9000, 40}, {4000, 90}}) {
        const Bytes image = WavImage({.channels = 2}, Pattern(length, seed));
        waves.push_back(mixer.load(std::as_bytes(std::span(image))));
    }
    return waves;
}

// A play, a volume and a pan change, a stop, a play on an idle channel and a flush, each between
// two callbacks.
const std::vector<Call> Script = {
    {1, [](Mixer& m, std::vector<Play>& p, const auto& w) { p.push_back(m.play(0, w[0], {.loops = 3})); }},
    {1, [](Mixer& m, std::vector<Play>& p, const auto& w) { p.push_back(m.play(1, w[1])); }},
    {3, [](Mixer&, std::vector<Play>& p, const auto&) { p[0].setVolume(0.5f); }},
    {5, [](Mixer&, std::vector<Play>& p, const auto&) { p[0].setPan(-0.75f); }},
    {6, [](Mixer&, std::vector<Play>& p, const auto&) { p[1].stop(); }},
    {8, [](Mixer& m, std::vector<Play>& p, const auto& w) { p.push_back(m.play(2, w[2], {.volume = 0.8f})); }},
    {11, [](Mixer& m, std::vector<Play>&, const auto&) { m.flushAll(); }},
};
constexpr int ScriptCallbacks = 13;

TEST(DiskRender, CallsMadeBetweenCallbacksAreHeardFromTheNextAndRenderTheSameOffline) {
    TempFolder folder;
    uint64_t bufferFrames = 0;
    {
        // A buffer each 60 ms: a call lands well between two callbacks.
        const DiskDevice device(folder, "60");
        Mixer player(StereoWide);
        bufferFrames = player.settings().bufferFrames;
        ASSERT_GT(bufferFrames, 0u);
        const std::vector<sonomerge::Wave> waves = Waves(player);
        std::vector<Play> plays;
        for (const Call& call : Script) {
            const uint64_t frame = uint64_t(call.callback) * bufferFrames;
            ASSERT_TRUE(AtFrame(player, frame)) << "callback " << call.callback << " went by";
            call.make(player, plays, waves);
            ASSERT_EQ(player.renderedFrames(), frame) << "a callback came during the call";
        }
        AtFrame(player, ScriptCallbacks * bufferFrames);
        ASSERT_GE(player.renderedFrames(), ScriptCallbacks * bufferFrames);
    }
    // The first sound is mixed by the first callback after the first (its plays come at 1).
    const Bytes recorded =
        FromTheFirstCallback(ReadRecording(folder.path() / "recording.raw"), bufferFrames * 4, bufferFrames * 4, 0);
    const size_t bytes = ScriptCallbacks * bufferFrames * 4;
    ASSERT_GE(recorded.size(), bytes);

    Mixer renderer({.stereo = true, .bits = 16, .offline = true});
    const std::vector<sonomerge::Wave> waves = Waves(renderer);
    std::vector<Play> plays;
    Bytes rendered;
    const auto renderTo = [&](uint64_t frame) {
        const std::vector<std::byte> part = renderer.render(frame - renderer.renderedFrames());
        const auto* first = reinterpret_cast<const uint8_t*>(part.data());
        rendered.insert(rendered.end(), first, first + part.size());
    };
    for (const Call& call : Script) {
        renderTo(uint64_t(call.callback) * bufferFrames);
        call.make(renderer, plays, waves);
    }
    renderTo(ScriptCallbacks * bufferFrames);
    EXPECT_TRUE(SameStream(Bytes(recorded.begin(), recorded.begin() + std::ptrdiff_t(bytes)), rendered));
}

// The callback mixes with the lock released: a wave freed meanwhile keeps its samples until the
// mix is over, and is freed by the owner later. With no pause between buffers SDL's thread is
// mixing most of the time, so many frees land inside a mix; under the sanitizers a read of
// freed samples, or a race on them, fails the run.
// With a ramp the plays fade out first, and their samples are kept until the fades are mixed.
class DeviceHandOver : public ::testing::TestWithParam<int> {};

TEST_P(DeviceHandOver, WavesFreedWhileACallbackMixesThemOutliveTheMix) {
    const int rampMs = GetParam();
    TempFolder folder;
    ScopedEnvironment config("XDG_CONFIG_HOME", folder.path().string());
    ScopedEnvironment driver("SDL_AUDIODRIVER", "disk");
    ScopedEnvironment file("SDL_DISKAUDIOFILE", "/dev/null");
    ScopedEnvironment pace("SDL_DISKAUDIODELAY", "0");
    Mixer mixer({.stereo = true, .bits = 16, .deviceBufferMs = 500, .rampMs = rampMs});
    const Bytes image = WavImage({.channels = 2}, Pattern(40000, 3));
    for (int round = 0; round < 200; ++round) {
        std::vector<sonomerge::Wave> waves;
        for (int channel = 0; channel < 8; ++channel) {
            waves.push_back(mixer.load(std::as_bytes(std::span(image))));
            mixer.play(channel, waves.back(), {.loops = PlayOptions::endless});
        }
        std::this_thread::sleep_for(std::chrono::microseconds(round % 7 * 50));
        waves.clear();  // each drops its play, or fades it out, and leaves its samples to the owner
        if (rampMs == 0) {
            EXPECT_FALSE(mixer.sounding());
        }
        // The fades end within a few callbacks; the bound is a guard, not a measure.
        const auto guard = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (mixer.sounding() && std::chrono::steady_clock::now() < guard)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        EXPECT_FALSE(mixer.sounding());
        mixer.pump();
    }
    const uint64_t mixed = mixer.renderedFrames();
    std::this_thread::sleep_for(50ms);
    EXPECT_GT(mixer.renderedFrames(), mixed);  // the callbacks go on
}

INSTANTIATE_TEST_SUITE_P(Ramps, DeviceHandOver, ::testing::Values(0, 5),
                         [](const auto& info) { return "RampOf" + std::to_string(info.param) + "Ms"; });

struct StallCase {
    const char* name;
    std::chrono::milliseconds stall;
};
void PrintTo(const StallCase& c, std::ostream* os) { *os << c.name; }

class OwnerStall : public ::testing::TestWithParam<StallCase> {};

// A loop and two plays that end while the owner sleeps without pumping: the recording holds
// every frame of them where it belongs, and both completions come, in the order the plays
// ended, at the first pump after the stall.
TEST_P(OwnerStall, CutsNoSoundAndTheCompletionsComeInOrderAtTheNextPump) {
    TempFolder folder;
    const Bytes loop = Pattern(1000, 3), first = Pattern(1500, 7), second = Pattern(2500, 60);
    uint64_t buffer = 0, started = 0, stopped = 0;  // in frames, of one byte each
    {
        // Real time: a buffer of 256 frames at 11,025 Hz lasts 23 ms.
        const DiskDevice device(folder, "23");
        Mixer mixer({.rampMs = 0});  // the stop cuts the loop at the callback's first frame
        const auto load = [&](const Bytes& samples) {
            const Bytes image = WavImage({}, samples);
            return mixer.load(std::as_bytes(std::span(image)));
        };
        const sonomerge::Wave looped = load(loop), a = load(first), b = load(second);
        std::vector<std::string> completed;
        buffer = mixer.settings().bufferFrames;
        started = 2 * buffer;
        ASSERT_TRUE(AtFrame(mixer, started));
        Play endless = mixer.play(0, looped, {.loops = PlayOptions::endless});
        mixer.play(1, a, {}, [&](int) { completed.push_back("first"); });
        mixer.play(2, b, {}, [&](int) { completed.push_back("second"); });
        ASSERT_EQ(mixer.renderedFrames(), started);

        std::this_thread::sleep_for(GetParam().stall);  // the owner is busy: no pump
        ASSERT_GE(mixer.renderedFrames(), started + second.size());
        EXPECT_TRUE(completed.empty());
        mixer.pump();
        EXPECT_EQ(completed, (std::vector<std::string>{"first", "second"}));

        const uint64_t now = mixer.renderedFrames();
        stopped = (now / buffer + 1) * buffer;
        ASSERT_TRUE(AtFrame(mixer, stopped));
        endless.stop();
        ASSERT_EQ(mixer.renderedFrames(), stopped);
        AtFrame(mixer, stopped + buffer);
        ASSERT_GE(mixer.renderedFrames(), stopped + buffer);
    }
    const std::optional<Bytes> narrowed = NarrowedFromS16(ReadRecording(folder.path() / "recording.raw"));
    ASSERT_TRUE(narrowed.has_value()) << "SDL was not handed the bytes widened to 16 bits";
    const Bytes recorded = FromTheFirstCallback(*narrowed, started, buffer, 128);
    ASSERT_GE(recorded.size(), stopped);
    ExpectedStream expected(recorded.size());
    for (uint64_t at = started; at < stopped; at += loop.size()) expected.Add(at, loop, 0, stopped - at);
    EXPECT_TRUE(SameStream(recorded, expected.PlayWhole(started, first).PlayWhole(started, second).Result()));
}

// A stream decoded on the Mixer's thread in real time, resampled and looped: every frame comes
// in time (no underrun, no gap), and the recording is the offline render of the same calls.
TEST(DiskStream, PlaysWithoutAGapAsItRendersOffline) {
    TempFolder folder;
    const auto file = folder.path() / "music.flac";
    WriteSoundFile(file, {FlacPcm16, 2, 48000}, Tones(48000, 2, 48000));
    const MixerOptions options{.stereo = true, .rate = 44100, .bits = 16};
    const StreamOptions looped{.loops = 1, .loopStartFrame = 20000};
    uint64_t buffer = 0, started = 0, ended = 0;
    {
        // A buffer each 40 ms: the call lands well between two callbacks.
        const DiskDevice device(folder, "40");
        Mixer mixer(options);
        buffer = mixer.settings().bufferFrames;
        started = 2 * buffer;
        ASSERT_TRUE(AtFrame(mixer, started));
        std::optional<StreamEnd> end;
        const Stream stream = mixer.stream(file, looped, [&](const StreamEnd& report) {
            end = report;
            ended = mixer.renderedFrames();
        });
        ASSERT_EQ(mixer.renderedFrames(), started);
        ASSERT_TRUE(mixer.wait(30s));
        ASSERT_TRUE(end.has_value());
        EXPECT_FALSE(end->failed()) << end->error;
        EXPECT_EQ(end->underrunFrames, 0u);
        AtFrame(mixer, ended + buffer);
    }
    const Bytes recorded =
        FromTheFirstCallback(ReadRecording(folder.path() / "recording.raw"), started * 4, buffer * 4, 0);
    ASSERT_GE(recorded.size(), ended * 4);

    Mixer renderer({.stereo = true, .rate = 44100, .bits = 16, .offline = true});
    Bytes rendered = Bytes(started * 4, 0);
    renderer.render(started);
    renderer.stream(file, looped);
    const std::vector<std::byte> rest = renderer.render(ended - started);
    const auto* first = reinterpret_cast<const uint8_t*>(rest.data());
    rendered.insert(rendered.end(), first, first + rest.size());
    EXPECT_TRUE(SameStream(Bytes(recorded.begin(), recorded.begin() + std::ptrdiff_t(rendered.size())), rendered));
}

// The owner starts, changes, reads and stops streams while the decoder thread fills them and SDL's
// thread mixes them, and ends the Mixer with streams playing; under ThreadSanitizer a race fails
// the run, under AddressSanitizer a stream freed too early.
TEST(DiskStream, TheOwnersCallsMeetTheDecoderAndTheCallbackSafely) {
    TempFolder folder;
    ScopedEnvironment config("XDG_CONFIG_HOME", folder.path().string());
    ScopedEnvironment driver("SDL_AUDIODRIVER", "disk");
    ScopedEnvironment recording("SDL_DISKAUDIOFILE", "/dev/null");
    ScopedEnvironment pace("SDL_DISKAUDIODELAY", "0");
    const auto file = folder.path() / "short.wav";
    WriteSoundFile(file, {WavPcm16, 1, 22050}, Tones(3000, 1, 22050));
    Mixer mixer({.stereo = true, .bits = 16});
    int ended = 0;
    std::vector<Stream> streams;
    for (int round = 0; round < 200; ++round) {
        if (streams.size() < 8) {
            const uint16_t loops = round % 3 == 0 ? PlayOptions::endless : uint16_t(round % 4);
            streams.push_back(mixer.stream(file, {.loops = loops, .loopStartFrame = 500},
                                           [&](const StreamEnd& end) { ended += !end.failed(); }));
        }
        Stream& stream = streams[size_t(round) % streams.size()];
        stream.setVolume(float(round % 10) / 10);
        stream.setPan(float(round % 5) / 5 - 0.4f);
        EXPECT_LE(stream.position(), stream.length());
        if (round % 7 == 0) stream.stop();
        std::erase_if(streams, [](const Stream& held) { return !held.active(); });
        std::this_thread::sleep_for(std::chrono::microseconds(round % 5 * 100));
        mixer.pump();
    }
    EXPECT_GT(ended, 0);
    EXPECT_TRUE(mixer.sounding());
}

INSTANTIATE_TEST_SUITE_P(Stalls, OwnerStall,
                         ::testing::Values(StallCase{"ALevelLoadOf300Ms", 300ms}, StallCase{"TwoSeconds", 2000ms}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
