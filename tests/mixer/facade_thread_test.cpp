// sonomerge::Mixer on SDL's audio thread (dummy driver): completions run on the thread that
// owns the mixer, inside its wait, while the device thread only posts.
#include "sonomerge/mixer.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTimer>

#include <algorithm>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/offline_audio.h"
#include "sonomerge/qt_event_loop.h"
#include "tests/support/wav_builder.h"
#include "tests/platform/scoped_environment.h"
#include "temp_folder.h"

namespace {

using namespace sonomerge;
using namespace testing_support;

struct Completed {
    int channel;
    std::thread::id thread;
    bool insideWait;
};

// The owner is the test's own thread: SDL keeps data for each thread that calls it and frees it
// only for threads of its own making.
TEST(FacadeThreads, CompletionsRunOnTheOwningThreadInsideWait) {
    TempFolder folder;
    ScopedEnvironment config("XDG_CONFIG_HOME", folder.path().string());
    ScopedEnvironment driver("SDL_AUDIODRIVER", "dummy");
    std::vector<Completed> completed;
    bool waiting = false;
    Mixer mixer;
    const Bytes shorter = WavImage({}, Pattern(2000, 1)), longer = WavImage({}, Pattern(6000, 2));
    const sonomerge::Wave first = mixer.load(std::as_bytes(std::span(shorter)));
    const sonomerge::Wave second = mixer.load(std::as_bytes(std::span(longer)));
    const auto record = [&](int channel) { completed.push_back({channel, std::this_thread::get_id(), waiting}); };
    mixer.play(0, first, {}, record);
    mixer.play(1, second, {}, record);
    waiting = true;
    ASSERT_TRUE(mixer.wait(std::chrono::seconds(30)));  // a guard, not a measure
    waiting = false;
    ASSERT_EQ(completed.size(), 2u);
    EXPECT_EQ(completed[0].channel, 0);  // the shorter one ends first
    EXPECT_EQ(completed[1].channel, 1);
    for (const Completed& each : completed) {
        EXPECT_EQ(each.thread, std::this_thread::get_id());
        EXPECT_TRUE(each.insideWait);
    }
    EXPECT_FALSE(mixer.busy());
}

TEST(FacadeThreads, AQtEventLoopOnTheOwningThreadCallsTheCompletionsToo) {
    TempFolder folder;
    ScopedEnvironment config("XDG_CONFIG_HOME", folder.path().string());
    ScopedEnvironment driver("SDL_AUDIODRIVER", "dummy");
    int argc = 1;
    char name[] = "facade_thread_test";
    char* argv[] = {name, nullptr};
    QCoreApplication application(argc, argv);
    sonomerge::DeliverMessagesInQtEventLoop();
    Mixer mixer;
    const Bytes image = WavImage({}, Pattern(1500, 3));
    const sonomerge::Wave wave = mixer.load(std::as_bytes(std::span(image)));
    std::vector<std::thread::id> threads;
    const auto record = [&](int) {
        threads.push_back(std::this_thread::get_id());
        if (threads.size() == 2) QCoreApplication::quit();
    };
    mixer.play(0, wave, {}, record);
    mixer.play(3, wave, {}, record);
    QTimer::singleShot(30'000, &application, &QCoreApplication::quit);  // a guard, not a measure
    QCoreApplication::exec();
    EXPECT_EQ(threads, std::vector<std::thread::id>(2, std::this_thread::get_id()));  // both, here
    EXPECT_FALSE(mixer.busy());
}

// A Mixer on SDL's device and one on the offline device, side by side: each has its own session,
// device, clock and completions, and ending one leaves the other playing.
TEST(FacadeThreads, AMixerOnTheDeviceAndAnOfflineOneShareNothing) {
    TempFolder folder;
    ScopedEnvironment config("XDG_CONFIG_HOME", folder.path().string());
    ScopedEnvironment driver("SDL_AUDIODRIVER", "dummy");
    folder.write("SONOMERGE.INI", "[default]\nGoodWavePos=1\n");
    std::vector<std::string> completed;
    auto live = std::make_unique<Mixer>();  // on SDL: the offline device is not installed yet
    platform::offline::install();
    Mixer offline;
    EXPECT_EQ(offline.settings().deviceName, "Offline Renderer");
    EXPECT_NE(live->settings().deviceName, "Offline Renderer");

    const Bytes liveSamples = Pattern(3000, 9), offlineSamples = Pattern(2500, 4);
    const Bytes liveImage = WavImage({}, liveSamples), offlineImage = WavImage({}, offlineSamples);
    const sonomerge::Wave liveWave = live->load(std::as_bytes(std::span(liveImage)));
    const sonomerge::Wave offlineWave = offline.load(std::as_bytes(std::span(offlineImage)));
    EXPECT_THROW(offline.play(0, liveWave), Error);  // another mixer's wave
    live->play(0, liveWave, {}, [&](int channel) { completed.push_back("live " + std::to_string(channel)); });
    offline.play(3, offlineWave, {}, [&](int channel) { completed.push_back("offline " + std::to_string(channel)); });

    // The offline stream is its play alone, and its time passes only when advanced.
    const Bytes heard = platform::offline::advance(8000);
    Bytes expected(offlineSamples.begin(), offlineSamples.end() - 1);
    expected.resize(heard.size(), 128);
    EXPECT_EQ(heard, expected);
    EXPECT_FALSE(offline.busy());
    ASSERT_TRUE(live->wait(std::chrono::seconds(30)));  // a guard, not a measure
    EXPECT_EQ(std::count(completed.begin(), completed.end(), "offline 3"), 1);
    EXPECT_EQ(std::count(completed.begin(), completed.end(), "live 0"), 1);
    EXPECT_EQ(completed.size(), 2u);

    live.reset();
    offline.play(0, offlineWave);
    const Bytes again = platform::offline::advance(3000);
    EXPECT_TRUE(std::equal(offlineSamples.begin(), offlineSamples.end() - 1, again.begin()));
}

}  // namespace
