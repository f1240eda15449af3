/*
 * Runs a program as a forked child whose standard error comes back through a pipe, and measures it
 * by its process number. The constructor keeps the pipe's reading end, and WaitForLine takes lines
 * from it, holding what it has not yet examined in pending_ for the next call. Stop reaps the
 * child and sets pid_ to -1, so measurements have to be taken before it.
 */
#include "child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <fstream>
#include <stdexcept>
#include <thread>
#include <vector>

extern char** environ;

namespace bench {
namespace {

std::vector<std::string> MergedEnvironment(const std::map<std::string, std::string>& changes) {
    std::map<std::string, std::string> merged;
    for (char** entry = environ; *entry; ++entry) {
        const std::string text = *entry;
        const size_t equals = text.find('=');
        // Split at the first equals sign, since a value may hold more of them: A=b=c is A with the
        // value b=c.
        if (equals != std::string::npos) merged[text.substr(0, equals)] = text.substr(equals + 1);
    }
    for (const auto& [name, value] : changes) merged[name] = value;
    std::vector<std::string> list;
    for (const auto& [name, value] : merged) list.push_back(name + "=" + value);
    return list;
}

}  // namespace

ChildProcess::ChildProcess(const std::filesystem::path& program, const std::filesystem::path& folder,
                           const std::map<std::string, std::string>& environment) {
    int fds[2];
    // Both ends close at exec, but the copy that dup2 puts on standard error stays open in the
    // program.
    if (pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    // Built before the fork, so that the child allocates nothing before exec. envp points into
    // these strings, which must outlive it.
    const std::vector<std::string> variables = MergedEnvironment(environment);
    std::vector<char*> envp;
    for (const std::string& variable : variables) envp.push_back(const_cast<char*>(variable.c_str()));
    envp.push_back(nullptr);
    const std::string path = program.string();
    char* argv[] = {const_cast<char*>(path.c_str()), nullptr};

    started_ = Clock::now();
    pid_ = fork();
    if (pid_ < 0) throw std::runtime_error("fork failed");
    if (pid_ == 0) {
        dup2(fds[1], STDERR_FILENO);
        const int null = open("/dev/null", O_RDWR);
        dup2(null, STDIN_FILENO);
        dup2(null, STDOUT_FILENO);
        // A failure here or in execve ends the child, and WaitForLine then sees the pipe close.
        // _exit leaves the parent's copied exit handlers and stream buffers alone.
        if (chdir(folder.c_str()) != 0) _exit(126);
        execve(argv[0], argv, envp.data());
        _exit(127);
    }
    // While the parent held a writing end, read would never report the end of the output.
    close(fds[1]);
    errorPipe_ = fds[0];
}

ChildProcess::~ChildProcess() {
    Stop();
    if (errorPipe_ >= 0) close(errorPipe_);
}

std::optional<ChildProcess::Clock::time_point> ChildProcess::WaitForLine(const std::string& text,
                                                                         std::chrono::milliseconds timeout) {
    const Clock::time_point deadline = Clock::now() + timeout;
    char buffer[4096];
    for (;;) {
        // Lines are dropped as they are examined, up to and including the match; later ones wait
        // for the next call.
        for (size_t end; (end = pending_.find('\n')) != std::string::npos;) {
            const bool found = pending_.substr(0, end).find(text) != std::string::npos;
            pending_.erase(0, end + 1);
            if (found) return Clock::now();
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) return std::nullopt;
        pollfd ready{errorPipe_, POLLIN, 0};
        if (poll(&ready, 1, int(left.count())) <= 0) return std::nullopt;
        const ssize_t got = read(errorPipe_, buffer, sizeof buffer);
        if (got <= 0) return std::nullopt;
        pending_.append(buffer, size_t(got));
    }
}

uint64_t CpuNanosecondsOf(pid_t pid) {
    clockid_t clock;
    timespec now{};
    if (clock_getcpuclockid(pid, &clock) != 0 || clock_gettime(clock, &now) != 0) return 0;
    return uint64_t(now.tv_sec) * 1000000000u + uint64_t(now.tv_nsec);
}

uint64_t ChildProcess::CpuNanoseconds() const { return CpuNanosecondsOf(pid_); }

uint64_t ChildProcess::ResidentBytes() const {
    std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
    // The kernel gives the figure in kB, and stoull stops at the unit: 5120 kB becomes 5,242,880.
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::stoull(line.substr(6)) * 1024;
    return 0;
}

void ChildProcess::Stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    // 300 waits of 10 ms give the program about three seconds to end by itself.
    for (int i = 0; i < 300; ++i) {
        if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
            pid_ = -1;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
}

}  // namespace bench
