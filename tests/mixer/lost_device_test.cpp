// sonomerge::Mixer on SDL when things go wrong around it: a device that is lost in the middle
// of a long wave leaves no play waiting, and the program keeps its own signal handling.
#include "sonomerge/mixer.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <memory>
#include <thread>

#include "tests/support/temp_folder.h"
#include "tests/platform/scoped_environment.h"
#include "tests/support/wav_builder.h"

namespace {

using namespace sonomerge;
using namespace std::chrono_literals;
using namespace testing_support;

// SDL's disk driver writing into /dev/full loses its device at the first buffer.
TEST(LostDevice, WaitReturnsSoonAfterTheDeviceIsLostMidWave) {
    TempFolder folder;
    ScopedEnvironment config("XDG_CONFIG_HOME", folder.path().string());
    ScopedEnvironment driver("SDL_AUDIODRIVER", "disk");
    ScopedEnvironment file("SDL_DISKAUDIOFILE", "/dev/full");
    ScopedEnvironment delay("SDL_DISKAUDIODELAY", "1");
    Mixer mixer;
    const Bytes fiveSeconds = WavImage({}, Pattern(5 * 11025, 1));
    const sonomerge::Wave wave = mixer.load(std::as_bytes(std::span(fiveSeconds)));
    bool completed = false;
    const auto before = std::chrono::steady_clock::now();
    // The device is lost at its first buffer, before the play or while it sounds: the play is
    // refused, or ended at once and announced, so the wait never hangs.
    try {
        mixer.play(0, wave, {}, [&](int) { completed = true; });
        EXPECT_TRUE(mixer.wait(2s));
        EXPECT_TRUE(completed);
    } catch (const Error& error) {
        EXPECT_EQ(error.code(), Errc::DeviceFailed) << error.what();
    }
    EXPECT_FALSE(mixer.busy());
    EXPECT_LT(std::chrono::steady_clock::now() - before, 2s);
    // Nothing will be mixed again: a later play says so rather than waiting for ever.
    try {
        mixer.play(0, wave);
        ADD_FAILURE() << "a play on a lost device was taken";
    } catch (const Error& error) {
        EXPECT_EQ(error.code(), Errc::DeviceFailed);
        EXPECT_STREQ(error.what(), "The audio device was lost");
    }
}

// SDL's dummy driver opens one device at a time: a second Mixer's first play finds it taken,
// which is DeviceBusy, and leaves nothing waiting; once the first lets go, the second plays.
TEST(LostDevice, ASecondMixerOnADriverOfOneDeviceFindsItBusy) {
    TempFolder folder;
    ScopedEnvironment config("XDG_CONFIG_HOME", folder.path().string());
    ScopedEnvironment driver("SDL_AUDIODRIVER", "dummy");
    const Bytes image = WavImage({}, Pattern(2205, 1));
    auto first = std::make_unique<Mixer>();
    const sonomerge::Wave held = first->load(std::as_bytes(std::span(image)));
    first->play(0, held, {.loops = PlayOptions::endless});

    // The device is taken when the Mixer starts: its callbacks begin at once.
    try {
        Mixer second;
        ADD_FAILURE() << "no failure";
    } catch (const Error& error) {
        EXPECT_EQ(error.code(), Errc::DeviceBusy) << error.what();
    }

    first.reset();
    Mixer second;
    const sonomerge::Wave wave = second.load(std::as_bytes(std::span(image)));
    bool completed = false;
    second.play(0, wave, {}, [&](int) { completed = true; });
    EXPECT_TRUE(second.wait(2s));
    EXPECT_TRUE(completed);
}

// SDL keeps what it knows of each thread that calls it (its last error among it: the default
// output's name is one that the dummy driver cannot give) and frees it only for threads of its
// own making. A Mixer on a thread of the program leaves none of it behind once the thread
// ends: LeakSanitizer, in the sanitizer build, fails this program otherwise.
TEST(LostDevice, AMixerOnAThreadOfTheProgramsLeavesNothingOfSdlBehind) {
    TempFolder folder;
    ScopedEnvironment config("XDG_CONFIG_HOME", folder.path().string());
    ScopedEnvironment driver("SDL_AUDIODRIVER", "dummy");
    const Bytes image = WavImage({}, Pattern(200, 1));
    for (int thread = 0; thread < 2; ++thread) {
        std::thread([&] {
            Mixer mixer;
            const sonomerge::Wave wave = mixer.load(std::as_bytes(std::span(image)));
            bool completed = false;
            mixer.play(0, wave, {}, [&](int) { completed = true; });
            EXPECT_TRUE(mixer.wait(2s));
            EXPECT_TRUE(completed);
        }).join();
    }
}

class Signals : public ::testing::TestWithParam<int> {};

// A program that holds a Mixer ends on SIGINT or SIGTERM as any program does.
TEST_P(Signals, EndAProgramThatHoldsAMixer) {
    TempFolder folder;
    ScopedEnvironment config("XDG_CONFIG_HOME", folder.path().string());
    ScopedEnvironment driver("SDL_AUDIODRIVER", "dummy");
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(ready[0]);
        Mixer mixer;
        const char byte = 1;
        if (write(ready[1], &byte, 1) != 1) _exit(3);
        for (;;) mixer.wait(100ms);
    }
    close(ready[1]);
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    close(ready[0]);

    kill(child, GetParam());
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (waitpid(child, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            FAIL() << "the signal did not end the program";
        }
        std::this_thread::sleep_for(10ms);
    }
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == GetParam()) << "status " << status;
}

INSTANTIATE_TEST_SUITE_P(Mixer, Signals, ::testing::Values(SIGINT, SIGTERM),
                         [](const auto& info) { return info.param == SIGINT ? "SIGINT" : "SIGTERM"; });

}  // namespace
