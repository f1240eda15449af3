// The component end to end on SDL's audio thread: the dummy driver and the disk recorder.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <thread>

#include "sonomerge/component.h"
#include "sonomerge/mixer.h"
#include "tests/support/sound_files.h"
#include "tests/support/wav_builder.h"
#include "tests/platform/scoped_environment.h"
#include "tests/support/temp_folder.h"

namespace platform = sonomerge::platform;

namespace {

using namespace sonomerge;
using namespace testing_support;

struct Notice {
    int channel;
    MixWave* wave;
};
std::vector<Notice> notices;

platform::LRESULT RecordNotice(platform::HWND window, uint32_t message, platform::WPARAM channel,
                               platform::LPARAM wave) {
    if (message != platform::MM_WOM_DONE) return platform::DefWindowProc(window, message, channel, wave);
    notices.push_back({int(channel), reinterpret_cast<MixWave*>(wave)});
    return 0;
}

// Handles messages until count notices have come; the deadline only stops a broken run.
bool AwaitNotices(size_t count) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (notices.size() < count) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        platform::DispatchPendingMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

class SdlPlayback : public ::testing::Test {
protected:
    SdlPlayback() : config_("XDG_CONFIG_HOME", folder_.path().string()) {
        notices.clear();
        platform::RegisterClass({"SonomergeTestNotices", &RecordNotice});
        window_ = platform::CreateWindow("SonomergeTestNotices");
    }
    ~SdlPlayback() override { platform::DestroyWindow(window_); }

    std::string WaveFile(const std::string& name, const Bytes& samples) const {
        return folder_.write(name, WavImage({}, samples));
    }

    TempFolder folder_;
    ScopedEnvironment config_;
    platform::HWND window_ = nullptr;
};

TEST_F(SdlPlayback, PlaysFinishAndTheirNoticesArriveOnTheDummyDriver) {
    ScopedEnvironment driver("SDL_AUDIODRIVER", "dummy");
    TSonomerge mixer;
    mixer.SetActivated(true);
    mixer.SetChannels(3);
    EXPECT_EQ(SonomergeGetSettings(mixer.Session()).deviceName, "System audio output device");
    MixWave* first = mixer.OpenWave(WaveFile("first.wav", Pattern(3000, 1)).c_str());
    MixWave* second = mixer.OpenWave(WaveFile("second.wav", Pattern(5000, 2)).c_str());
    mixer.Play(0, first, window_, 0, 0);
    mixer.Play(0, second, window_, 0, 0);
    mixer.Play(1, first, window_, 0, 1);
    ASSERT_TRUE(AwaitNotices(3));
    // Channel 1 starts behind the blocks that channel 0 filled, so it ends last.
    EXPECT_EQ(notices[0].channel, 0);
    EXPECT_EQ(notices[0].wave, first);
    EXPECT_EQ(notices[1].channel, 0);
    EXPECT_EQ(notices[1].wave, second);
    EXPECT_EQ(notices[2].channel, 1);
    EXPECT_EQ(notices[2].wave, first);
    mixer.FreeWave(first);
    mixer.FreeWave(second);
}

TEST_F(SdlPlayback, DiskDriverRecordsTwoPlaysOneAfterAnotherUnchanged) {
    const std::string recording = (folder_.path() / "recording.raw").string();
    ScopedEnvironment driver("SDL_AUDIODRIVER", "disk");
    ScopedEnvironment file("SDL_DISKAUDIOFILE", recording);
    // The plays outlast the blocks written at once, and this thread refills them as their
    // notices come: the driver takes its buffers at a device's own pace, which leaves the
    // refill the time a sound card gives it, not the one millisecond a faster pace would.
    const Bytes a = Pattern(8000, 3), b = Pattern(900, 9);
    {
        TSonomerge mixer;
        mixer.SetActivated(true);
        mixer.SetChannels(1);
        MixWave* first = mixer.OpenWave(WaveFile("a.wav", a).c_str());
        MixWave* second = mixer.OpenWave(WaveFile("b.wav", b).c_str());
        mixer.Play(0, first, nullptr, 0, 0);
        mixer.Play(0, second, window_, 0, 0);
        ASSERT_TRUE(AwaitNotices(1));
        mixer.FreeWave(first);
        mixer.FreeWave(second);
    }
    std::ifstream in(recording, std::ios::binary);
    const auto narrowed = testing_support::NarrowedFromS16(Bytes((std::istreambuf_iterator<char>(in)), {}));
    ASSERT_TRUE(narrowed.has_value()) << "SDL was not handed the bytes widened to 16 bits";
    const Bytes& recorded = *narrowed;
    // Each play sounds all but its last byte; the next one takes over right there.
    Bytes expected(a.begin(), a.end() - 1);
    expected.insert(expected.end(), b.begin(), b.end() - 1);
    const auto start = std::find_if(recorded.begin(), recorded.end(), [](uint8_t byte) { return byte != 128; });
    ASSERT_GE(recorded.end() - start, std::ptrdiff_t(expected.size()));
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), start));
    EXPECT_TRUE(
        std::all_of(start + std::ptrdiff_t(expected.size()), recorded.end(), [](uint8_t byte) { return byte == 128; }));
}

// A 16-bit Mixer's blocks go to SDL as they are: the recording holds its samples byte for byte,
// each play whole, the second from where the first ends, silence 0 around.
TEST_F(SdlPlayback, DiskDriverRecordsASixteenBitMixersSamplesAsTheyAre) {
    const std::string recording = (folder_.path() / "recording.raw").string();
    ScopedEnvironment driver("SDL_AUDIODRIVER", "disk");
    ScopedEnvironment file("SDL_DISKAUDIOFILE", recording);
    ScopedEnvironment delay("SDL_DISKAUDIODELAY", "1");
    // Stereo samples whose bytes are none of them 0, so that the first sound is found exactly.
    const auto samples = [](size_t frames, int seed) {
        Bytes bytes(frames * 4);
        for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = uint8_t(1 + (i * 7 + size_t(seed)) % 255);
        return bytes;
    };
    const Bytes a = samples(3000, 3), b = samples(700, 90);
    {
        // Both plays fit the blocks written at once: the disk driver, which takes the blocks
        // faster than they last, never waits for one to be refilled.
        Mixer mixer({.stereo = true, .rate = 22050, .bits = 16});
        ASSERT_EQ(mixer.settings().bitsPerSample, 16);
        ASSERT_EQ(mixer.settings().channels, 2);
        const auto load = [&mixer](const Bytes& wave) {
            const Bytes image = WavImage({.channels = 2, .rate = 22050, .bits = 16}, wave);
            return mixer.load(std::as_bytes(std::span(image)));
        };
        const sonomerge::Wave first = load(a), second = load(b);
        mixer.play(0, first, {.wait = true});
        mixer.play(0, second);
        ASSERT_TRUE(mixer.wait(std::chrono::seconds(30)));  // a guard, not a measure
    }
    std::ifstream in(recording, std::ios::binary);
    const Bytes recorded((std::istreambuf_iterator<char>(in)), {});
    Bytes expected = a;
    expected.insert(expected.end(), b.begin(), b.end());
    const auto start = std::find_if(recorded.begin(), recorded.end(), [](uint8_t byte) { return byte != 0; });
    EXPECT_EQ((start - recorded.begin()) % 4, 0);
    ASSERT_GE(recorded.end() - start, std::ptrdiff_t(expected.size()));
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), start));
    EXPECT_TRUE(
        std::all_of(start + std::ptrdiff_t(expected.size()), recorded.end(), [](uint8_t byte) { return byte == 0; }));
}

}  // namespace
