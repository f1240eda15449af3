// sonomerge::Mixer on SDL's audio thread (dummy driver): completions run on the thread that
// owns the mixer, inside its wait, while the device thread only posts.
#include "sonomerge/mixer.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTimer>

#include <thread>
#include <vector>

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

}  // namespace
