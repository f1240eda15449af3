// sonomerge::Mixer on SDL's audio thread (dummy driver): completions run on the thread that
// owns the mixer, inside its wait, while the device thread only posts; other threads are
// refused; a completion may end its Mixer.
#include "sonomerge/mixer.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "platform/offline_audio.h"
#include "sonomerge/platform/message_window.h"
#include "sonomerge/qt_event_loop.h"
#include "tests/support/temp_folder.h"
#include "tests/platform/scoped_environment.h"
#include "tests/support/wav_builder.h"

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

// A play that ends while no application runs is announced by the next one, and each application
// in turn calls the completions of its own plays.
TEST(FacadeThreads, EveryQtApplicationInTurnCallsTheCompletionsDueToIt) {
    TempFolder folder;
    ScopedEnvironment config("XDG_CONFIG_HOME", folder.path().string());
    ScopedEnvironment driver("SDL_AUDIODRIVER", "dummy");
    sonomerge::DeliverMessagesInQtEventLoop();
    Mixer mixer;
    const Bytes image = WavImage({}, Pattern(1500, 3));
    const sonomerge::Wave wave = mixer.load(std::as_bytes(std::span(image)));
    int called = 0;
    const auto record = [&](int) {
        if (++called % 2 == 0) QCoreApplication::quit();
    };
    mixer.play(0, wave, {}, record);
    ASSERT_TRUE(platform::WaitMessage(std::chrono::seconds(30)));  // the device has posted, with no application
    mixer.play(1, wave, {}, record);
    for (int round = 1; round <= 3; ++round) {
        int argc = 1;
        char name[] = "facade_thread_test";
        char* argv[] = {name, nullptr};
        QCoreApplication application(argc, argv);
        QTimer::singleShot(30'000, &application, &QCoreApplication::quit);  // a guard, not a measure
        if (round > 1) {
            mixer.play(0, wave, {}, record);
            mixer.play(3, wave, {}, record);
        }
        QCoreApplication::exec();
        EXPECT_EQ(called, 2 * round);
        EXPECT_FALSE(mixer.busy());
    }
}

// A Mixer on SDL's device and one on the offline device, side by side: each has its own session,
// device, clock and completions, and ending one leaves the other playing.
TEST(FacadeThreads, AMixerOnTheDeviceAndAnOfflineOneShareNothing) {
    TempFolder folder;
    ScopedEnvironment config("XDG_CONFIG_HOME", folder.path().string());
    ScopedEnvironment driver("SDL_AUDIODRIVER", "dummy");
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
    Bytes expected = offlineSamples;
    expected.resize(heard.size(), 128);
    EXPECT_EQ(heard, expected);
    EXPECT_FALSE(offline.busy());
    ASSERT_TRUE(live->wait(std::chrono::seconds(30)));  // a guard, not a measure
    EXPECT_EQ(std::count(completed.begin(), completed.end(), "offline 3"), 1);
    EXPECT_EQ(std::count(completed.begin(), completed.end(), "live 0"), 1);
    EXPECT_EQ(completed.size(), 2u);

    live.reset();
    offline.play(0, offlineWave);
    // 8,000 bytes in, callbacks of 256 frames have mixed 8,192: the play is heard from there.
    const Bytes again = platform::offline::advance(3000);
    EXPECT_TRUE(std::equal(offlineSamples.begin(), offlineSamples.end() - 1, again.begin() + 192));
}

// A Mixer on SDL's dummy device and one short wave.
class OwnedMixer : public ::testing::Test {
protected:
    void SetUp() override {
        platform::offline::uninstall();  // whatever a test before installed
        mixer_ = std::make_unique<Mixer>();
        wave_ = mixer_->load(std::as_bytes(std::span(image_)));
    }

    TempFolder folder_;
    ScopedEnvironment config_{"XDG_CONFIG_HOME", folder_.path().string()};
    ScopedEnvironment driver_{"SDL_AUDIODRIVER", "dummy"};
    const Bytes image_ = WavImage({}, Pattern(1500, 3));
    std::unique_ptr<Mixer> mixer_;
    sonomerge::Wave wave_;
};

struct ForeignCall {
    const char* name;
    std::function<void(Mixer&, sonomerge::Wave&, sonomerge::Play&)> call;
};
std::ostream& operator<<(std::ostream& out, const ForeignCall& c) { return out << c.name; }

class FromAnotherThread : public OwnedMixer, public ::testing::WithParamInterface<ForeignCall> {};

TEST_P(FromAnotherThread, IsRefusedWithWrongThreadAndChangesNothing) {
    // PlayOptions' endless count, spelled out: Qt makes a keyword of its name.
    sonomerge::Play play = mixer_->play(0, wave_, {.loops = 0xFFFF});
    std::optional<Errc> code;
    std::thread([&] {
        try {
            GetParam().call(*mixer_, wave_, play);
        } catch (const Error& error) {
            code = error.code();
        }
    }).join();
    EXPECT_EQ(code, Errc::WrongThread);
    EXPECT_TRUE(wave_);
    EXPECT_TRUE(play.active());
    EXPECT_EQ(play.volume(), 1);
    EXPECT_EQ(play.pan(), 0);
    EXPECT_TRUE(mixer_->sounding());
    EXPECT_EQ(play.channel(), 0);  // the handle's own: any thread may read it
}

const Bytes foreignImage = WavImage({}, Pattern(100));
const ForeignCall foreignCalls[] = {
    {"Play", [](Mixer& m, sonomerge::Wave& w, sonomerge::Play&) { m.play(1, w); }},
    {"LoadImage", [](Mixer& m, sonomerge::Wave&, sonomerge::Play&) { m.load(std::as_bytes(std::span(foreignImage))); }},
    {"LoadFile", [](Mixer& m, sonomerge::Wave&, sonomerge::Play&) { m.load("nya.wav"); }},
    {"Flush", [](Mixer& m, sonomerge::Wave&, sonomerge::Play&) { m.flush(0); }},
    {"FlushAll", [](Mixer& m, sonomerge::Wave&, sonomerge::Play&) { m.flushAll(); }},
    {"Open", [](Mixer& m, sonomerge::Wave&, sonomerge::Play&) { m.open(0); }},
    {"Close", [](Mixer& m, sonomerge::Wave&, sonomerge::Play&) { m.close(0); }},
    {"Busy", [](Mixer& m, sonomerge::Wave&, sonomerge::Play&) { m.busy(); }},
    {"Sounding", [](Mixer& m, sonomerge::Wave&, sonomerge::Play&) { m.sounding(); }},
    {"Wait", [](Mixer& m, sonomerge::Wave&, sonomerge::Play&) { m.wait(); }},
    {"TimedWait", [](Mixer& m, sonomerge::Wave&, sonomerge::Play&) { m.wait(std::chrono::milliseconds(0)); }},
    {"WaitUntilSilent",
     [](Mixer& m, sonomerge::Wave&, sonomerge::Play&) { m.waitUntilSilent(std::chrono::milliseconds(0)); }},
    {"Pump", [](Mixer& m, sonomerge::Wave&, sonomerge::Play&) { m.pump(); }},
    {"Settings", [](Mixer& m, sonomerge::Wave&, sonomerge::Play&) { m.settings(); }},
    {"WaveReset", [](Mixer&, sonomerge::Wave& w, sonomerge::Play&) { w.reset(); }},
    {"WaveSize", [](Mixer&, sonomerge::Wave& w, sonomerge::Play&) { static_cast<void>(w.size()); }},
    {"WaveTest", [](Mixer&, sonomerge::Wave& w, sonomerge::Play&) { static_cast<void>(bool(w)); }},
    {"PlayActive", [](Mixer&, sonomerge::Wave&, sonomerge::Play& p) { static_cast<void>(p.active()); }},
    {"PlayStop", [](Mixer&, sonomerge::Wave&, sonomerge::Play& p) { p.stop(); }},
    {"PlaySetVolume", [](Mixer&, sonomerge::Wave&, sonomerge::Play& p) { p.setVolume(0.5f); }},
    {"PlaySetPan", [](Mixer&, sonomerge::Wave&, sonomerge::Play& p) { p.setPan(0.5f); }},
    {"PlayVolume", [](Mixer&, sonomerge::Wave&, sonomerge::Play& p) { static_cast<void>(p.volume()); }},
    {"PlayPan", [](Mixer&, sonomerge::Wave&, sonomerge::Play& p) { static_cast<void>(p.pan()); }},
};
INSTANTIATE_TEST_SUITE_P(Calls, FromAnotherThread, ::testing::ValuesIn(foreignCalls),
                         [](const auto& info) { return std::string(info.param.name); });

// Two threads at once: the owner's plays are all heard and announced while every call of the
// other is refused, and the mixer falls idle.
TEST_F(OwnedMixer, AnotherThreadPlayingMeanwhileLeavesTheOwnersPlaysWhole) {
    std::atomic<bool> stop{false};
    std::atomic<int> refused{0}, accepted{0};
    std::thread intruder([&] {
        while (!stop) {
            try {
                mixer_->play(1, wave_);
                ++accepted;
            } catch (const Error& error) {
                if (error.code() == Errc::WrongThread) ++refused;
            }
        }
    });
    int announced = 0;
    for (int round = 0; round < 3; ++round) {
        for (int channel = 0; channel < 4; ++channel) mixer_->play(channel, wave_, {}, [&](int) { ++announced; });
        EXPECT_TRUE(mixer_->wait(std::chrono::seconds(30)));  // a guard, not a measure
    }
    stop = true;
    intruder.join();
    EXPECT_EQ(announced, 12);
    EXPECT_EQ(accepted, 0);
    EXPECT_GT(refused, 0);
    EXPECT_FALSE(mixer_->busy());
}

// A Wave that dies on another thread leaves its wave to the Mixer, which frees it when it ends.
TEST_F(OwnedMixer, AWaveDestroyedOnAnotherThreadIsLeftToItsMixer) {
    int announced = 0;
    mixer_->play(0, wave_, {}, [&](int) { ++announced; });
    std::thread([wave = std::move(wave_)] {}).join();
    EXPECT_TRUE(mixer_->wait(std::chrono::seconds(30)));
    EXPECT_EQ(announced, 1);  // its play was not dropped
}

// Both plays end in the same block: the second completion is due with the first, whose Mixer
// is ended inside wait() or pump(); a third play, longer, is never announced either.
enum class Delivery { Wait, Pump };

class EndedInACompletion : public OwnedMixer, public ::testing::WithParamInterface<Delivery> {};

TEST_P(EndedInACompletion, EndsTheMixerOnceTheCompletionReturns) {
    std::vector<int> called;
    mixer_->play(0, wave_, {}, [&](int channel) {
        called.push_back(channel);
        mixer_.reset();
        called.push_back(-1);  // the completion goes on after the Mixer's destructor
    });
    mixer_->play(1, wave_, {}, [&](int channel) { called.push_back(channel); });
    mixer_->play(2, wave_, {.loops = 2}, [&](int channel) { called.push_back(channel); });
    Mixer* const mixer = mixer_.get();
    if (GetParam() == Delivery::Wait) {
        EXPECT_TRUE(mixer->wait(std::chrono::seconds(30)));  // a guard, not a measure
    } else {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (called.empty() && std::chrono::steady_clock::now() < deadline) {
            mixer->pump();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(400));  // the third would have ended
    platform::DispatchPendingMessages();
    EXPECT_EQ(called, (std::vector{0, -1}));
    EXPECT_FALSE(wave_);  // freed with its Mixer
    // The device is free for another Mixer, which plays to its end.
    Mixer next;
    const sonomerge::Wave again = next.load(std::as_bytes(std::span(image_)));
    int announced = 0;
    next.play(0, again, {}, [&](int) { ++announced; });
    EXPECT_TRUE(next.wait(std::chrono::seconds(30)));
    EXPECT_EQ(announced, 1);
}

INSTANTIATE_TEST_SUITE_P(Deliveries, EndedInACompletion, ::testing::Values(Delivery::Wait, Delivery::Pump),
                         [](const auto& info) { return std::string(info.param == Delivery::Wait ? "Wait" : "Pump"); });

}  // namespace
