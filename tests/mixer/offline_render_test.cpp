// A Mixer on the offline output: the bytes render() makes for plays, loops, a stop at a known
// frame and completions that play again, at the frames where their plays ended; the same
// bytes whatever the pieces asked for; Mixers that render side by side; the calls it refuses.
#include <gtest/gtest.h>

#include <cstdint>
#include <thread>
#include <utility>
#include <vector>

#include "sonomerge/mixer.h"
#include "tests/mixer/playing_fixture.h"

namespace {

using namespace sonomerge;
using namespace testing_support;

const MixerOptions Offline{.offline = true};
// Held back and placed with the next play: the two start together.
const PlayOptions WithTheNext{.wait = true};

sonomerge::Wave Load(Mixer& mixer, const Bytes& samples, uint16_t channels = 1) {
    const Bytes image = WavImage({.channels = channels}, samples);
    return mixer.load(std::as_bytes(std::span(image)));
}

Bytes Render(Mixer& mixer, std::size_t frames) {
    const std::vector<std::byte> bytes = mixer.render(frames);
    const auto* first = reinterpret_cast<const uint8_t*>(bytes.data());
    return Bytes(first, first + bytes.size());
}

// The frames of each piece in turn, one after another.
Bytes RenderInPieces(Mixer& mixer, const std::vector<std::size_t>& pieces) {
    Bytes heard;
    for (const std::size_t piece : pieces) {
        const Bytes part = Render(mixer, piece);
        heard.insert(heard.end(), part.begin(), part.end());
    }
    return heard;
}

const Bytes A = Pattern(3000, 1), B = Pattern(500, 40), Loop = Pattern(300, 3);

using OfflineRender = OfflineMixerTest;

TEST_F(OfflineRender, PlaysAndLoopsAreSummedByteForByte) {
    Mixer mixer(Offline);
    const sonomerge::Wave a = Load(mixer, A), loop = Load(mixer, Loop);
    mixer.play(0, a, WithTheNext);
    mixer.play(1, loop, {.loops = 2});
    EXPECT_TRUE(SameStream(Render(mixer, 6000),
                           ExpectedStream(6000).PlayWhole(0, A).Add(0, Loop).Add(300, Loop).Add(600, Loop).Result()));
    EXPECT_EQ(mixer.renderedFrames(), 6000u);
}

// Three frames of 16-bit stereo, each sample its own, in three passes and then a play behind
// them: every pass sounds the wave's last frame, and the next starts on the frame after it.
TEST_F(OfflineRender, APlaySoundsItsLastFrameInEveryPass) {
    Mixer mixer({.stereo = true, .bits = 16, .offline = true});
    const Bytes wave = SignedSamples({101, -102, 201, -202, 301, -302}, 2), next = SignedSamples({7, -7}, 2);
    const auto load = [&mixer](const Bytes& samples) {
        const Bytes image = WavImage({.channels = 2, .bits = 16}, samples);
        return mixer.load(std::as_bytes(std::span(image)));
    };
    const sonomerge::Wave looped = load(wave), behind = load(next);
    mixer.play(0, looped, {.loops = 2});
    mixer.play(0, behind);
    Bytes expected = Concat({wave, wave, wave, next});
    expected.resize(expected.size() + 8, 0);
    EXPECT_EQ(Render(mixer, 12), expected);
}

// A is heard to its last byte, 2,999, and ends at 3,000: its completion is called at that
// frame, and the play it queues starts there; B's own at B's end.
TEST_F(OfflineRender, ACompletionPlaysAgainAtTheFrameWhereThePlayEnded) {
    Mixer mixer(Offline);
    const sonomerge::Wave a = Load(mixer, A), b = Load(mixer, B);
    std::vector<uint64_t> completed;
    mixer.play(0, a, {}, [&](int channel) {
        completed.push_back(mixer.renderedFrames());
        mixer.play(channel, b, {}, [&](int) { completed.push_back(mixer.renderedFrames()); });
    });
    EXPECT_TRUE(SameStream(Render(mixer, 8192), ExpectedStream(8192).PlayWhole(0, A).PlayWhole(3000, B).Result()));
    EXPECT_EQ(completed, (std::vector<uint64_t>{3000, 3500}));
    EXPECT_FALSE(mixer.busy());
}

// The stop is heard from the next frame rendered: A leaves at 2,205 and B goes on unchanged.
// Without a ramp, so that the stop is a plain cut there.
TEST_F(OfflineRender, StopMidPlayLeavesAtTheFrameHeard) {
    MixerOptions options = Offline;
    options.rampMs = 0;
    Mixer mixer(options);
    const Bytes longer = Pattern(6000, 7);
    const sonomerge::Wave a = Load(mixer, A), b = Load(mixer, longer);
    int completions = 0;
    Play stopped = mixer.play(0, a, WithTheNext, [&](int) { ++completions; });
    mixer.play(1, b, {}, [&](int) { ++completions; });
    Bytes heard = Render(mixer, 2205);
    ASSERT_TRUE(stopped.active());
    stopped.stop();
    EXPECT_FALSE(stopped.active());
    const Bytes rest = Render(mixer, 8192 - 2205);
    heard.insert(heard.end(), rest.begin(), rest.end());
    EXPECT_TRUE(SameStream(heard, ExpectedStream(8192).Add(0, A, 0, 2205).PlayWhole(0, longer).Result()));
    EXPECT_EQ(completions, 1);  // B's; a stopped play is not announced
}

// The frames asked for at a time change nothing: time passes only in render().
TEST_F(OfflineRender, PiecesOfAnySizeMakeTheSameStream) {
    const auto chained = [](const std::vector<std::size_t>& pieces) {
        Mixer mixer(Offline);
        const sonomerge::Wave a = Load(mixer, A), b = Load(mixer, B), loop = Load(mixer, Loop);
        std::vector<uint64_t> completed;
        mixer.play(2, loop, {.loops = 20}, [&](int) { completed.push_back(mixer.renderedFrames()); });
        mixer.play(0, a, {}, [&](int channel) {
            completed.push_back(mixer.renderedFrames());
            mixer.play(channel, b, {});
        });
        return std::make_pair(RenderInPieces(mixer, pieces), completed);
    };
    const auto whole = chained({12000});
    EXPECT_EQ(whole.second.size(), 2u);
    EXPECT_EQ(chained(std::vector<std::size_t>(12000, 1)), whole);
    EXPECT_EQ(chained({7, 2041, 1, 4095, 5856}), whole);
    EXPECT_EQ(chained({2048, 2048, 2048, 2048, 2048, 1760}), whole);
}

// A render longer than one mix makes (a mebibyte) is mixed in pieces; together they are the
// stream, a loop going on across them and a play ending in the second.
TEST_F(OfflineRender, ALongRenderIsTheStreamOfShortOnes) {
    const auto rendered = [](const std::vector<std::size_t>& pieces) {
        Mixer mixer({.stereo = true, .bits = 16, .offline = true});
        const sonomerge::Wave loop = Load(mixer, Loop, 2), a = Load(mixer, Pattern(600000, 5), 2);
        mixer.play(0, loop, {.loops = PlayOptions::endless});
        std::vector<uint64_t> completed;
        mixer.play(1, a, {}, [&](int) { completed.push_back(mixer.renderedFrames()); });
        return std::make_pair(RenderInPieces(mixer, pieces), completed);
    };
    const auto whole = rendered({400000});
    EXPECT_EQ(whole.second, (std::vector<uint64_t>{300000}));  // 600,000 bytes widened: 300,000 frames
    EXPECT_EQ(rendered({100000, 100000, 100000, 100000}), whole);
}

// Each offline Mixer has its own time and output: rendering one leaves the other where it was.
TEST_F(OfflineRender, MixersSideBySideKeepTheirOwnTime) {
    const auto alone = [](const Bytes& samples) {
        Mixer mixer(Offline);
        const sonomerge::Wave wave = Load(mixer, samples);
        mixer.play(0, wave, {});
        return Render(mixer, 5000);
    };
    const auto append = [](Bytes& to, const Bytes& part) { to.insert(to.end(), part.begin(), part.end()); };
    Mixer first(Offline), second(Offline);
    const sonomerge::Wave a = Load(first, A), b = Load(second, B);
    first.play(0, a, {});
    second.play(0, b, {});
    Bytes one = Render(first, 1000), two = Render(second, 3000);
    append(one, Render(first, 4000));
    append(two, Render(second, 2000));
    EXPECT_EQ(one, alone(A));
    EXPECT_EQ(two, alone(B));
    EXPECT_EQ(first.renderedFrames(), 5000u);
}

// Beside the offline device the project's tools install, and a classic session playing on it.
TEST_F(OfflineRender, LeavesTheInstalledDeviceAndTheClassicSessionAlone) {
    const hMixSession session = StartSession();
    SonomergeActivate(session, true);
    SonomergeOpenChannel(session, 0, ChannelSingle);
    const Bytes image = WavImage({}, A);
    platform::MMIOINFO memory = MemoryFileOf(image);
    MixWave* classicWave = SonomergeOpenWave(session, &memory, nullptr, OpenFromMemory);
    MixPlayParams params;
    params.session = session;
    params.wave = classicWave;
    SonomergePlay(&params);

    Mixer mixer(Offline);
    const sonomerge::Wave a = Load(mixer, A);
    mixer.play(0, a, {});
    const Bytes expected = ExpectedStream(5000).PlayWhole(0, A).Result();
    EXPECT_TRUE(SameStream(Render(mixer, 5000), expected));
    EXPECT_EQ(platform::offline::elapsed(), 0u);
    EXPECT_TRUE(SameStream(platform::offline::advance(5000), ExpectedStream(5000).Play(0, A).Result()));
    EXPECT_EQ(mixer.renderedFrames(), 5000u);
    SonomergeFreeWave(session, classicWave);
}

// 16-bit stereo: four bytes a frame, 8-bit waves widened on loading and a play made between
// callbacks, on the installed device and on the offline output alike. The call is made at a
// callback's frame (1,024 bytes: one buffer of 256 frames), so that both hear it there; the
// device announces a play from the callback that mixed its end, so at most a buffer before
// render() does. (A play that a completion makes is heard on a device from the callback after
// the one that ended the first: it is made at another frame.)
TEST_F(OfflineRender, SixteenBitStereoIsTheInstalledDevicesStream) {
    const auto run = [&](bool offline) {
        MixerOptions options{.stereo = true, .rate = 11025, .bits = 16};
        options.offline = offline;
        Mixer mixer(options);
        const auto now = [&] { return offline ? mixer.renderedFrames() * 4 : platform::offline::elapsed(); };
        const auto pass = [&](uint32_t bytes) {
            return offline ? Render(mixer, bytes / 4) : platform::offline::advance(bytes);
        };
        const sonomerge::Wave a = Load(mixer, A), b = Load(mixer, B);
        std::vector<uint64_t> completed;
        mixer.play(0, a, {}, [&](int) { completed.push_back(now()); });
        Bytes heard = pass(1024);
        mixer.play(1, b, {}, [&](int) { completed.push_back(now()); });
        const Bytes rest = pass(40000);
        heard.insert(heard.end(), rest.begin(), rest.end());
        return std::make_pair(heard, completed);
    };
    Install();
    const auto onTheDevice = run(false);
    const auto rendered = run(true);
    EXPECT_TRUE(SameStream(rendered.first, onTheDevice.first));
    ASSERT_EQ(onTheDevice.second.size(), 2u);
    ASSERT_EQ(rendered.second.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_LE(onTheDevice.second[i], rendered.second[i]);
        EXPECT_LT(rendered.second[i], onTheDevice.second[i] + 1024);
    }
}

TEST_F(OfflineRender, StereoFramesAndTheCallsItRefuses) {
    Mixer mixer({.stereo = true, .offline = true});
    ASSERT_EQ(mixer.settings().channels, 2);
    const Bytes frames = Pattern(1000, 9);
    const sonomerge::Wave wave = Load(mixer, frames, 2);
    mixer.play(0, wave, {});
    EXPECT_TRUE(SameStream(Render(mixer, 1024), ExpectedStream(2048).PlayWhole(0, frames).Result()));
    EXPECT_EQ(mixer.renderedFrames(), 1024u);

    std::vector<std::byte> odd(3);
    const auto codeOf = [](auto call) {
        try {
            call();
        } catch (const Error& failure) {
            return failure.code();
        }
        return Errc{};
    };
    EXPECT_EQ(codeOf([&] { mixer.render(odd); }), Errc::InvalidArgument);
    EXPECT_EQ(codeOf([&] { mixer.wait(); }), Errc::InvalidArgument);  // time passes only in render()
    EXPECT_EQ(mixer.renderedFrames(), 1024u);

    ScopedEnvironment driver("SDL_AUDIODRIVER", "dummy");
    Mixer onTheDevice;
    EXPECT_EQ(codeOf([&] { onTheDevice.render(10); }), Errc::InvalidArgument);
}

// A count of frames whose bytes no vector can hold is refused before any time passes, rather
// than wrapped into a short render.
TEST_F(OfflineRender, FrameCountsTooLargeToHoldAreRefused) {
    struct Case {
        bool stereo;
        int bits;
        std::size_t frames;
    };
    const Case cases[] = {
        {true, 16, (std::size_t{1} << 62) + 3},  // 16 times that wraps to 48 bytes
        {true, 16, SIZE_MAX / 4 + 2},            // to 4 bytes
        {true, 16, std::size_t{1} << 63},        // to none
        {true, 16, SIZE_MAX},
        {false, 8, SIZE_MAX},  // fits a size_t, but no vector
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.bits << " bits, " << c.frames << " frames");
        Mixer mixer({.stereo = c.stereo, .bits = c.bits, .offline = true});
        const sonomerge::Wave wave = Load(mixer, B);
        mixer.play(0, wave, {});
        try {
            mixer.render(c.frames);
            ADD_FAILURE() << "no failure";
        } catch (const Error& failure) {
            EXPECT_EQ(failure.code(), Errc::InvalidArgument);
        }
        EXPECT_EQ(mixer.renderedFrames(), 0u);
        EXPECT_EQ(mixer.render(2).size(), 2u * mixer.settings().channels * c.bits / 8);
    }
}

// A completion may render too: its frames are the next of the stream, and the render that
// called it goes on after them, so the two together are the stream a single render makes.
TEST_F(OfflineRender, ACompletionMayRenderTheFramesThatFollow) {
    const auto run = [](std::size_t framesInside) {
        Mixer mixer(Offline);
        const sonomerge::Wave a = Load(mixer, A), b = Load(mixer, B);
        std::vector<uint64_t> completed;
        Bytes inside;
        mixer.play(0, a, {}, [&](int channel) {
            completed.push_back(mixer.renderedFrames());
            mixer.play(channel, b, {}, [&](int) { completed.push_back(mixer.renderedFrames()); });
            if (framesInside) inside = Render(mixer, framesInside);
        });
        Bytes heard = Render(mixer, 13000 - framesInside);
        heard.insert(heard.begin() + std::ptrdiff_t(completed.at(0)), inside.begin(), inside.end());
        EXPECT_EQ(mixer.renderedFrames(), 13000u);
        return std::make_pair(heard, completed);
    };
    const auto straight = run(0);
    const auto nested = run(3000);
    EXPECT_TRUE(SameStream(nested.first, straight.first));
    EXPECT_EQ(nested.second, straight.second);  // B's completion at its frame, inside the inner render
    EXPECT_EQ(straight.second, (std::vector<uint64_t>{3000, 3500}));
}

// A completion that throws ends the render once its frames are made; the next goes on.
TEST_F(OfflineRender, ACompletionThatThrowsEndsTheRender) {
    Mixer mixer(Offline);
    const sonomerge::Wave b = Load(mixer, B);
    mixer.play(0, b, {}, [](int) { throw std::runtime_error("done"); });
    std::vector<std::byte> out(4096);
    EXPECT_THROW(mixer.render(out), std::runtime_error);
    EXPECT_EQ(mixer.renderedFrames(), 4096u);
    EXPECT_TRUE(SameStream(Bytes(reinterpret_cast<uint8_t*>(out.data()), reinterpret_cast<uint8_t*>(out.data()) + 4096),
                           ExpectedStream(4096).PlayWhole(0, B).Result()));
    EXPECT_NO_THROW(mixer.render(100));
}

// Ended by a completion inside a render, the Mixer goes once the completion returns; the
// render still makes the frames asked for.
TEST_F(OfflineRender, ACompletionMayEndTheMixerWhileItRenders) {
    auto mixer = std::make_unique<Mixer>(Offline);
    const sonomerge::Wave b = Load(*mixer, B);
    mixer->play(0, b, {}, [&](int) { mixer.reset(); });
    std::vector<std::byte> out(4096);
    Mixer* const rendering = mixer.get();
    rendering->render(out);
    EXPECT_FALSE(mixer);
    const auto* first = reinterpret_cast<const uint8_t*>(out.data());
    EXPECT_TRUE(SameStream(Bytes(first, first + out.size()), ExpectedStream(4096).PlayWhole(0, B).Result()));
}

TEST_F(OfflineRender, OnAnotherThreadItRefusesToRender) {
    Mixer mixer(Offline);
    Errc code{};
    std::thread([&] {
        try {
            mixer.render(10);
        } catch (const Error& failure) {
            code = failure.code();
        }
    }).join();
    EXPECT_EQ(code, Errc::WrongThread);
    EXPECT_EQ(mixer.renderedFrames(), 0u);
}

}  // namespace
