// sonomerge::Mixer on SDL when things go wrong around it: a device that is lost in the middle
// of a long wave leaves no play waiting, and the program keeps its own signal handling.
#include "sonomerge/mixer.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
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
    mixer.play(0, wave, {}, [&](int) { completed = true; });

    const auto before = std::chrono::steady_clock::now();
    // Either the completion comes or the device's error is raised: the wait never hangs.
    try {
        EXPECT_TRUE(mixer.wait(2s));
        EXPECT_TRUE(completed);
    } catch (const Error& error) {
        SUCCEED() << error.what();
    }
    EXPECT_FALSE(mixer.busy());
    EXPECT_LT(std::chrono::steady_clock::now() - before, 2s);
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
