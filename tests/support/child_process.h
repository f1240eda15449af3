#pragma once
// Programs started by tests and benchmarks: with variables of their own over this process's
// environment (a private sound server's, say), stop signals at their defaults, their output
// into files, waited for and stopped by their process id.

#include <sys/types.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace testing_support {

struct ExitStatus {
    bool exited = false;  // false: ended by a signal
    int code = -1;        // exit code, or the signal that ended it
    std::string describe() const;
};

struct ChildOptions {
    // Added to or replacing this process's variables.
    std::map<std::string, std::string> environment;
    // The current directory of the program; empty: ours.
    std::filesystem::path folder;
    // Where standard output and standard error go; empty: /dev/null. The same file for both
    // keeps their order.
    std::filesystem::path output;
    std::filesystem::path errors;
    // Standard error into a pipe instead, read with ChildProcess::waitForErrorLine.
    bool errorsToPipe = false;
    // Files the program writes may not grow past this many bytes (0: no limit); writes beyond
    // fail with EFBIG rather than killing it.
    unsigned long fileSizeLimit = 0;
    // A process group of its own, led by the program, so that the programs it starts can be
    // signalled with it by ChildProcess::signalGroup.
    bool ownProcessGroup = false;

    ChildOptions& withEnvironment(std::map<std::string, std::string> variables) {
        environment = std::move(variables);
        return *this;
    }
    ChildOptions& withFolder(std::filesystem::path path) {
        folder = std::move(path);
        return *this;
    }
    ChildOptions& withOutput(std::filesystem::path file) {
        output = std::move(file);
        return *this;
    }
    ChildOptions& withErrors(std::filesystem::path file) {
        errors = std::move(file);
        return *this;
    }
    ChildOptions& withErrorsToPipe() {
        errorsToPipe = true;
        return *this;
    }
    ChildOptions& withFileSizeLimit(unsigned long bytes) {
        fileSizeLimit = bytes;
        return *this;
    }
    ChildOptions& withOwnProcessGroup() {
        ownProcessGroup = true;
        return *this;
    }
};

class ChildProcess {
public:
    using Clock = std::chrono::steady_clock;

    // Starts argv[0] (looked up in PATH when it has no slash). Throws when it cannot be started.
    explicit ChildProcess(std::vector<std::string> argv, ChildOptions options = {});
    ~ChildProcess();  // kills the program if it still runs
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // The process id, -1 once it has ended and been reaped.
    pid_t pid() const { return pid_; }
    Clock::time_point startTime() const { return started_; }
    // Whether it has ended; it is reaped then and the status kept.
    bool ended();

    // Returns once the program itself (not this process's copy before its exec) catches the
    // signal, that is once it is ready to be stopped with it. Throws, with its output, when it
    // ends first or never does within the time. `executable`: the program that argv[0] runs
    // in the end, when that is another one (a launcher that execs it).
    void waitUntilCatching(int signalNumber, const std::filesystem::path& executable = {},
                           std::chrono::milliseconds timeout = std::chrono::seconds(60));

    void signal(int signalNumber);
    // Every process of its own group that still runs (ChildOptions::ownProcessGroup). Safe where
    // a process id read from a file is not: until the leader is reaped, no other group can
    // have its number.
    void signalGroup(int signalNumber);
    // How it ended; nothing when it still runs after `timeout`.
    std::optional<ExitStatus> waitFor(std::chrono::milliseconds timeout);
    ExitStatus wait();
    // Sends the signal and waits; SIGKILL when it still runs after `timeout` (and the status
    // tells so).
    ExitStatus stop(int signalNumber = SIGTERM, std::chrono::milliseconds timeout = std::chrono::seconds(60));

    // What it wrote to the output file and to the errors file (when it is another one).
    std::string output() const;
    // When a line of standard error containing `text` arrived; nothing when standard error
    // closed or the time ran out first. Needs ChildOptions::errorsToPipe.
    std::optional<Clock::time_point> waitForErrorLine(const std::string& text, std::chrono::milliseconds timeout);

private:
    std::string program_;
    ChildOptions options_;
    pid_t pid_ = -1;
    int errorPipe_ = -1;
    std::string pendingErrors_;
    std::optional<ExitStatus> status_;
    Clock::time_point started_;
};

// Runs the program to its end.
ExitStatus RunProgram(std::vector<std::string> argv, ChildOptions options = {});

// Whether the process has a handler installed for the signal and runs `program` (when given;
// otherwise any program but this one: not this process's copy before its exec), from /proc.
bool CatchesSignal(pid_t pid, const std::filesystem::path& program, int signalNumber);

// Waits for the condition, checking every few milliseconds; false when the time ran out.
bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout);

}  // namespace testing_support
