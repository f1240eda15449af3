/*
 * Starts programs with posix_spawnp, watches them and collects their exit status. The constructor
 * turns the options into file actions and spawn attributes, then launches at once. From there pid_
 * carries the state: it is positive while the child has not been reaped and -1 afterwards, when
 * status_ holds the result. Both ended() and wait() make that change, and the signalling methods
 * test pid_ first, so a process id the system may have given to another program is not signalled.
 * WaitFor is the polling loop behind the timed waits, except the one for a line of standard error,
 * which polls the pipe.
 */
#include "tests/support/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <stdexcept>
#include <thread>

#include "tests/support/whole_files.h"

extern char** environ;

namespace testing_support {
namespace {

// Entries are split at the first equals sign, so "A=b=c" gives the name A and the value "b=c". The
// overlay is applied last and wins over an inherited variable of the same name.
std::vector<std::string> MergedEnvironment(const std::map<std::string, std::string>& overlay) {
    std::map<std::string, std::string> variables;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text = *entry;
        const size_t equals = text.find('=');
        if (equals != std::string::npos) variables[text.substr(0, equals)] = text.substr(equals + 1);
    }
    for (const auto& [name, value] : overlay) variables[name] = value;
    std::vector<std::string> list;
    for (const auto& [name, value] : variables) list.push_back(name + "=" + value);
    return list;
}

// The pointers lead into the strings of words, which must stay alive and unchanged until the spawn
// call has returned.
std::vector<char*> NullTerminated(std::vector<std::string>& words) {
    std::vector<char*> pointers;
    for (std::string& word : words) pointers.push_back(word.data());
    pointers.push_back(nullptr);
    return pointers;
}

// A limit set only while the child is spawned: it keeps it, this process gets its own back.
class FileSizeLimit {
public:
    explicit FileSizeLimit(unsigned long bytes) : active_(bytes != 0) {
        if (!active_) return;
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        // Only the soft limit is lowered. The hard limit stays as it was, because an unprivileged
        // process could not raise it again to restore its own.
        const rlimit limited{bytes, saved_.rlim_max};
        ::setrlimit(RLIMIT_FSIZE, &limited);
        // An ignored SIGXFSZ stays ignored across exec: the write fails instead of killing.
        savedAction_ = std::signal(SIGXFSZ, SIG_IGN);
    }
    ~FileSizeLimit() {
        if (!active_) return;
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, savedAction_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    bool active_;
    rlimit saved_{};
    void (*savedAction_)(int) = SIG_DFL;
};

// The code means two things: an exit code when the first member is true, otherwise the number of
// the signal that ended the program.
ExitStatus StatusOf(int waitStatus) {
    if (WIFEXITED(waitStatus)) return {true, WEXITSTATUS(waitStatus)};
    return {false, WTERMSIG(waitStatus)};
}

unsigned long long CaughtSignals(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with("SigCgt:")) return std::stoull(line.substr(7), nullptr, 16);
    return 0;
}

// Gives an empty path instead of throwing when the link cannot be read, for example because the
// process has gone.
std::filesystem::path ExecutableOf(pid_t pid) {
    std::error_code error;
    return std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/exe", error);
}

}  // namespace

std::string ExitStatus::describe() const {
    return exited ? "exit code " + std::to_string(code) : "ended by signal " + std::to_string(code);
}

ChildProcess::ChildProcess(std::vector<std::string> argv, ChildOptions options)
    : program_(argv.at(0)), options_(std::move(options)) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    const auto open = [&actions](int fd, const std::filesystem::path& file) {
        posix_spawn_file_actions_addopen(&actions, fd, file.empty() ? "/dev/null" : file.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
    };
    open(STDOUT_FILENO, options_.output);
    int pipeEnds[2] = {-1, -1};
    if (options_.errorsToPipe) {
        // Close-on-exec keeps both pipe ends out of the spawned program; the copy that dup2 puts
        // on standard error does not inherit the flag and stays open.
        if (::pipe2(pipeEnds, O_CLOEXEC) != 0) throw std::runtime_error("cannot make a pipe");
        posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDERR_FILENO);
    } else if (!options_.errors.empty() && options_.errors == options_.output) {
        // Both streams share one open file and so one write position. Opening the file a second
        // time would give each its own position, and they would overwrite each other.
        posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    } else {
        open(STDERR_FILENO, options_.errors);
    }
    if (!options_.folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, options_.folder.c_str());

    // Whoever runs the tests may ignore or block stop signals; the program must not inherit that.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t stopSignals, none;
    sigemptyset(&stopSignals);
    // SIGXFSZ is left out on purpose: resetting it to its default would undo the ignoring that
    // FileSizeLimit sets up for the child.
    for (int signalNumber : {SIGTERM, SIGINT, SIGHUP}) sigaddset(&stopSignals, signalNumber);
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attributes, &stopSignals);
    posix_spawnattr_setsigmask(&attributes, &none);
    short flags = POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK;
    if (options_.ownProcessGroup) {
        // Group 0 makes the child the leader of a new group whose id is its own pid, which is what
        // lets signalGroup() address the group as -pid_.
        posix_spawnattr_setpgroup(&attributes, 0);
        flags |= POSIX_SPAWN_SETPGROUP;
    }
    posix_spawnattr_setflags(&attributes, flags);

    std::vector<std::string> environment = MergedEnvironment(options_.environment);
    const std::vector<char*> rawArgv = NullTerminated(argv);
    const std::vector<char*> rawEnvironment = NullTerminated(environment);
    int failed = 0;
    {
        const FileSizeLimit limit(options_.fileSizeLimit);
        // Taken before the spawn, so times measured from it include the launch itself.
        started_ = Clock::now();
        failed = ::posix_spawnp(&pid_, rawArgv[0], &actions, &attributes, rawArgv.data(), rawEnvironment.data());
    }
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    // With this copy of the write end still open, reading the pipe would never reach end of file
    // after the child has gone.
    if (pipeEnds[1] >= 0) ::close(pipeEnds[1]);
    errorPipe_ = pipeEnds[0];
    if (failed != 0) {
        pid_ = -1;
        throw std::runtime_error("cannot start " + program_ + ": error " + std::to_string(failed));
    }
}

ChildProcess::~ChildProcess() {
    if (pid_ > 0 && !ended()) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    if (errorPipe_ >= 0) ::close(errorPipe_);
}

bool ChildProcess::ended() {
    if (pid_ <= 0) return true;
    int waitStatus = 0;
    // WNOHANG returns 0 at once while the child runs. When it returns the pid, the child has been
    // reaped and its status cannot be fetched again, so it is stored here.
    if (::waitpid(pid_, &waitStatus, WNOHANG) != pid_) return false;
    status_ = StatusOf(waitStatus);
    pid_ = -1;
    return true;
}

void ChildProcess::waitUntilCatching(int signalNumber, const std::filesystem::path& executable,
                                     std::chrono::milliseconds timeout) {
    const std::string& named = executable.empty() ? program_ : executable.string();
    // A bare name is looked up along PATH, so its file is not known here and the path stays empty.
    // Otherwise symbolic links are resolved, since /proc shows the resolved file; canonical()
    // throws if the file does not exist.
    const std::filesystem::path program =
        named.find('/') == std::string::npos ? std::filesystem::path() : std::filesystem::canonical(named);
    const bool ready = WaitFor(
        [&] {
            if (ended())
                throw std::runtime_error(program_ + " ended (" + status_->describe() + ") before it caught signal " +
                                         std::to_string(signalNumber) + ":\n" + output());
            return CatchesSignal(pid_, program, signalNumber);
        },
        timeout);
    if (!ready)
        throw std::runtime_error(program_ + " never caught signal " + std::to_string(signalNumber) + ":\n" + output());
}

void ChildProcess::signal(int signalNumber) {
    if (pid_ > 0) ::kill(pid_, signalNumber);
}

void ChildProcess::signalGroup(int signalNumber) {
    // Does nothing once the leader has been reaped, even if others in its group still run, so
    // signal the group before collecting the status.
    if (options_.ownProcessGroup && pid_ > 0) ::kill(-pid_, signalNumber);
}

std::optional<ExitStatus> ChildProcess::waitFor(std::chrono::milliseconds timeout) {
    if (!WaitFor([this] { return ended(); }, timeout)) return std::nullopt;
    return status_;
}

ExitStatus ChildProcess::wait() {
    if (pid_ > 0) {
        int waitStatus = 0;
        ::waitpid(pid_, &waitStatus, 0);
        status_ = StatusOf(waitStatus);
        pid_ = -1;
    }
    return status_.value_or(ExitStatus{});
}

ExitStatus ChildProcess::stop(int signalNumber, std::chrono::milliseconds timeout) {
    signal(signalNumber);
    // A child that has already ended gets no signal, and its stored status comes back at once.
    if (const auto status = waitFor(timeout)) return *status;
    signal(SIGKILL);
    return wait();
}

std::string ChildProcess::output() const {
    std::string text = options_.output.empty() ? "" : ReadFileBytes(options_.output);
    if (!options_.errors.empty() && options_.errors != options_.output) text += ReadFileBytes(options_.errors);
    return text;
}

std::optional<ChildProcess::Clock::time_point> ChildProcess::waitForErrorLine(const std::string& text,
                                                                              std::chrono::milliseconds timeout) {
    if (errorPipe_ < 0) throw std::logic_error("standard error does not go into a pipe");
    const Clock::time_point deadline = Clock::now() + timeout;
    char buffer[4096];
    for (;;) {
        // Whole lines already buffered are searched before the deadline is looked at. Each is
        // dropped once examined, and those after a match stay for the next call. An unfinished
        // line waits for its newline.
        for (size_t end; (end = pendingErrors_.find('\n')) != std::string::npos;) {
            const bool found = pendingErrors_.substr(0, end).find(text) != std::string::npos;
            pendingErrors_.erase(0, end + 1);
            if (found) return Clock::now();
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) return std::nullopt;
        pollfd ready{errorPipe_, POLLIN, 0};
        if (::poll(&ready, 1, int(left.count())) <= 0) return std::nullopt;
        const ssize_t got = ::read(errorPipe_, buffer, sizeof buffer);
        // Zero means that every writer has closed the pipe, so no further line can come.
        if (got <= 0) return std::nullopt;
        pendingErrors_.append(buffer, size_t(got));
    }
}

ExitStatus RunProgram(std::vector<std::string> argv, ChildOptions options) {
    return ChildProcess(std::move(argv), std::move(options)).wait();
}

bool CatchesSignal(pid_t pid, const std::filesystem::path& program, int signalNumber) {
    const std::filesystem::path executable = ExecutableOf(pid);
    // Until its exec the child still shows this process's executable, and the caught signals would
    // be this process's own. With no program given, any readable executable other than ours will
    // do.
    const bool exec =
        program.empty() ? !executable.empty() && executable != ExecutableOf(::getpid()) : executable == program;
    // Signal n is bit n - 1 of the mask: SIGTERM, 15, is bit 14, or 0x4000.
    return exec && (CaughtSignals(pid) & (1ull << (signalNumber - 1))) != 0;
}

bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // The condition is tested at least once, even with a zero timeout. It is not interrupted, so a
    // slow one can overrun the deadline, and its exceptions reach the caller.
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

}  // namespace testing_support
