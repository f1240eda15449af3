// The test support library's child processes, on /bin/sh: what the tests that start the game,
// the tools and the servers rely on.

#include "tests/support/child_process.h"
#include "tests/support/whole_files.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>

namespace testing_support {
namespace {

using namespace std::chrono_literals;

// The script goes through sh -c, so redirections, traps and loops work in it. ChildProcess can be
// neither copied nor moved; returning it like this builds it directly in the caller's variable.
ChildProcess Shell(const std::string& script, ChildOptions options = {}) {
    return ChildProcess({"sh", "-c", script}, std::move(options));
}

class ChildProcessTest : public ::testing::Test {
protected:
    std::filesystem::path file(const std::string& name) const { return folder_.path() / name; }
    // A member of the fixture, so it outlives a child local to the test body: the child is gone
    // before the folder that holds its output is removed.
    TempFolder folder_;
};

TEST_F(ChildProcessTest, SeesItsOwnVariablesOverOursAndKeepsTheRest) {
    ::setenv("POMLETTE_CHILD_TEST_KEPT", "kept", 1);
    ::setenv("POMLETTE_CHILD_TEST_REPLACED", "ours", 1);
    auto child =
        Shell("echo \"$POMLETTE_CHILD_TEST_KEPT $POMLETTE_CHILD_TEST_REPLACED $POMLETTE_CHILD_TEST_ADDED\"",
              ChildOptions()
                  .withEnvironment({{"POMLETTE_CHILD_TEST_REPLACED", "its"}, {"POMLETTE_CHILD_TEST_ADDED", "new"}})
                  .withOutput(file("out")));
    EXPECT_TRUE(child.wait().exited);
    // One word for each case: "kept" is set only here, "its" replaces our "ours", and "new" exists
    // only in the options.
    EXPECT_EQ(child.output(), "kept its new\n");
}

TEST_F(ChildProcessTest, OutputAndErrorsInOneFileKeepTheirOrder) {
    auto child =
        Shell("echo one; echo two >&2; echo three", ChildOptions().withOutput(file("all")).withErrors(file("all")));
    const ExitStatus status = child.wait();
    EXPECT_TRUE(status.exited && status.code == 0) << status.describe();
    // Two descriptors with offsets of their own, and no append mode, would write over one another
    // here instead of following on.
    EXPECT_EQ(child.output(), "one\ntwo\nthree\n");
}

// Whoever runs the suite may ignore the stop signals; the program gets them at their defaults.
TEST_F(ChildProcessTest, AStopSignalIgnoredHereEndsTheProgram) {
    // An ignored signal stays ignored across an exec, unlike a handled one, so the child has to be
    // started while SIGTERM is ignored here.
    const auto previous = std::signal(SIGTERM, SIG_IGN);
    ChildProcess child({"sleep", "30"});
    std::signal(SIGTERM, previous);
    const ExitStatus status = child.stop(SIGTERM, 10s);
    // A sleep that still ignored SIGTERM would outlast the ten seconds and report SIGKILL instead.
    EXPECT_FALSE(status.exited);
    EXPECT_EQ(status.code, SIGTERM);
}

TEST_F(ChildProcessTest, StopKillsAProgramThatIgnoresTheSignal) {
    auto child =
        Shell("trap '' TERM; echo ready; while :; do sleep 0.05; done", ChildOptions().withOutput(file("out")));
    // The trap is set before the echo, so "ready" in the file proves that SIGTERM is already
    // ignored. A stop sent earlier could end the shell with SIGTERM.
    ASSERT_TRUE(WaitFor([&] { return ReadFileBytes(file("out")) == "ready\n"; }, 10s));
    const ExitStatus status = child.stop(SIGTERM, 300ms);
    EXPECT_FALSE(status.exited);
    EXPECT_EQ(status.code, SIGKILL);
}

TEST_F(ChildProcessTest, WaitsUntilTheProgramCatchesTheSignalThenTheSignalIsActedOn) {
    // During the first sleep SIGTERM still has its default effect, so a wait that returned too
    // early would show as death by a signal, not as exit code 3. The loop sleeps briefly because
    // the shell runs a trap only once its current command has ended.
    auto child = Shell("sleep 0.3; trap 'exit 3' TERM; while :; do sleep 0.05; done");
    child.waitUntilCatching(SIGTERM, "/bin/sh", 10s);
    const ExitStatus status = child.stop(SIGTERM, 10s);
    EXPECT_TRUE(status.exited);
    EXPECT_EQ(status.code, 3);
}

TEST_F(ChildProcessTest, WaitingForTheSignalHandlerFailsWithTheOutputWhenTheProgramEndsFirst) {
    auto child = Shell("echo giving up; exit 4", ChildOptions().withOutput(file("out")));
    try {
        child.waitUntilCatching(SIGTERM, "/bin/sh", 10s);
        FAIL() << "no exception";
    } catch (const std::runtime_error& error) {
        // The message has to carry both how the program ended and what it printed, so that a
        // failed start can be understood from the exception alone.
        EXPECT_NE(std::string(error.what()).find("exit code 4"), std::string::npos) << error.what();
        EXPECT_NE(std::string(error.what()).find("giving up"), std::string::npos) << error.what();
    }
}

TEST_F(ChildProcessTest, WritesPastTheFileSizeLimitFailWithoutKillingTheProgram) {
    // The limit holds for each file by itself: head's 100 bytes run into it in "big", while the
    // short status line the shell echoes afterwards still fits into "out".
    const ExitStatus status = RunProgram({"sh", "-c", "head -c 100 /dev/zero > " + file("big").string() + "; echo $?"},
                                         ChildOptions().withOutput(file("out")).withFileSizeLimit(10));
    EXPECT_TRUE(status.exited) << status.describe();
    EXPECT_EQ(std::filesystem::file_size(file("big")), 10u);
    EXPECT_NE(ReadFileBytes(file("out")), "0\n");
}

TEST_F(ChildProcessTest, ALineOfErrorsIsSeenWhenItArrives) {
    auto child = Shell("echo one >&2; sleep 0.2; echo two >&2; sleep 30", ChildOptions().withErrorsToPipe());
    const auto two = child.waitForErrorLine("two", 10s);
    ASSERT_TRUE(two);
    // Bounded only from below: the line cannot come before the shell's 0.2 s sleep is over, but a
    // busy machine may deliver it much later.
    EXPECT_GE(*two - child.startTime(), 200ms);
    // The program lives on with the pipe open and writes nothing more, so this wait ends by its
    // 100 ms and not by a closed pipe.
    EXPECT_FALSE(child.waitForErrorLine("three", 100ms));
}

}  // namespace
}  // namespace testing_support
