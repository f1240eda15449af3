#pragma once
// A program started with some environment variables of its own and its standard error read
// line by line, observed from outside through /proc.

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace bench {

// CPU time of all the threads of a process so far, in nanoseconds.
uint64_t CpuNanosecondsOf(pid_t pid);

class ChildProcess {
public:
    using Clock = std::chrono::steady_clock;

    // Starts program in folder; the variables in environment are added to or replace ours.
    ChildProcess(const std::filesystem::path& program, const std::filesystem::path& folder,
                 const std::map<std::string, std::string>& environment);
    ~ChildProcess();  // stops the program if it still runs
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    Clock::time_point StartTime() const { return started_; }
    // When the first line of standard error containing text arrived; nothing if the program
    // closed its standard error or the time ran out first.
    std::optional<Clock::time_point> WaitForLine(const std::string& text, std::chrono::milliseconds timeout);

    // CPU time of all the program's threads so far, in nanoseconds.
    uint64_t CpuNanoseconds() const;
    // Resident memory now, in bytes.
    uint64_t ResidentBytes() const;

    // SIGTERM, and SIGKILL when the program has not ended after a few seconds.
    void Stop();

private:
    pid_t pid_ = -1;
    int errorPipe_ = -1;
    std::string pending_;
    Clock::time_point started_;
};

}  // namespace bench
