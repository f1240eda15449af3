#include "game_process.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <sys/resource.h>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <stdexcept>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace game::test {
namespace {

// Generous: a sanitizer build starts slowly. Only a broken game ever reaches it.
constexpr auto Deadline = std::chrono::seconds(60);
constexpr auto PollInterval = std::chrono::milliseconds(5);

std::filesystem::path BuiltProgramFolder() {
    const char* binDir = std::getenv("POMLETTE_BIN_DIR");
    if (!binDir || !*binDir) throw std::runtime_error("POMLETTE_BIN_DIR is not set");
    return binDir;
}

std::string_view NameOf(std::string_view variable) { return variable.substr(0, variable.find('=')); }

// This process's environment with the headless settings and then `extra` in place.
std::vector<std::string> HeadlessEnvironment(const std::vector<std::string>& extra) {
    std::vector<std::string> settings;
    for (const std::string& setting : {std::string("QT_QPA_PLATFORM=offscreen"), std::string("SDL_AUDIODRIVER=dummy")})
        settings.push_back(setting);
    for (const std::string& setting : extra) {
        std::erase_if(settings, [&](const std::string& s) { return NameOf(s) == NameOf(setting); });
        settings.push_back(setting);
    }
    std::vector<std::string> variables;
    for (char** entry = environ; *entry; ++entry)
        if (std::none_of(settings.begin(), settings.end(),
                         [&](const std::string& s) { return NameOf(s) == NameOf(*entry); }))
            variables.emplace_back(*entry);
    variables.insert(variables.end(), settings.begin(), settings.end());
    return variables;
}

// Limits set only while the child is spawned: it keeps them, this process gets its own back.
class SpawnLimits {
public:
    explicit SpawnLimits(unsigned long fileSizeLimit) : active_(fileSizeLimit != 0) {
        if (!active_) return;
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        const rlimit limited{fileSizeLimit, saved_.rlim_max};
        ::setrlimit(RLIMIT_FSIZE, &limited);
        // An ignored SIGXFSZ stays ignored across exec: the write fails instead of killing.
        savedAction_ = std::signal(SIGXFSZ, SIG_IGN);
    }
    ~SpawnLimits() {
        if (!active_) return;
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, savedAction_);
    }

private:
    bool active_;
    rlimit saved_{};
    void (*savedAction_)(int) = SIG_DFL;
};

// The caught-signals mask of a process, from /proc/PID/status.
unsigned long long CaughtSignals(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.starts_with("SigCgt:")) return std::stoull(line.substr(7), nullptr, 16);
    }
    return 0;
}

// Before its exec the child still is a copy of this test program.
bool RunsProgram(pid_t pid, const std::filesystem::path& program) {
    std::error_code error;
    const auto exe = std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/exe", error);
    return !error && exe == program;
}

}  // namespace

std::string ExitStatus::describe() const {
    return exited ? "exit code " + std::to_string(code) : "ended by signal " + std::to_string(code);
}

GameProcess::GameProcess() : gameFolder_(root_.path() / "game"), workingFolder_(root_.path() / "elsewhere") {
    const std::filesystem::path built = BuiltProgramFolder();
    std::filesystem::create_directories(gameFolder_);
    std::filesystem::create_directories(workingFolder_);
    for (const char* program : {"pomlette", "pomlette-music.so"})
        std::filesystem::copy_file(built / program, gameFolder_ / program);
    for (const char* data : {"dat", "cg"}) {
        if (std::filesystem::is_directory(built / data))
            std::filesystem::copy(built / data, gameFolder_ / data, std::filesystem::copy_options::recursive);
        else
            std::filesystem::create_directory(gameFolder_ / data);
    }
}

GameProcess::GameProcess(const std::filesystem::path& gameFolder)
    : gameFolder_(gameFolder), workingFolder_(root_.path() / "elsewhere") {
    std::filesystem::create_directories(workingFolder_);
}

GameProcess::~GameProcess() {
    if (pid_ > 0 && !hasExited()) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
}

void GameProcess::setEnvironment(std::string variable) { extraEnvironment_.push_back(std::move(variable)); }

void GameProcess::setFileSizeLimit(unsigned long bytes) { fileSizeLimit_ = bytes; }

void GameProcess::start() {
    const std::filesystem::path program = gameFolder_ / "pomlette";
    const std::string outputFile = (root_.path() / "output.txt").string();

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    posix_spawn_file_actions_addchdir_np(&actions, workingFolder_.c_str());

    // The game must not inherit ignored or blocked stop signals from whoever runs the tests.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t stopSignals, none;
    sigemptyset(&stopSignals);
    for (int signalNumber : {SIGTERM, SIGINT, SIGHUP}) sigaddset(&stopSignals, signalNumber);
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attributes, &stopSignals);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

    std::vector<std::string> environment = HeadlessEnvironment(extraEnvironment_);
    std::vector<char*> envp;
    for (std::string& variable : environment) envp.push_back(variable.data());
    envp.push_back(nullptr);
    std::string programText = program.string();
    std::vector<std::string> command{programText};
    if (obeyPermissions_ && ::geteuid() == 0)
        command.insert(command.begin(), {"/usr/bin/setpriv", "--bounding-set=-dac_override,-dac_read_search",
                                         "--inh-caps=-dac_override,-dac_read_search", "--"});
    std::vector<char*> argv;
    for (std::string& word : command) argv.push_back(word.data());
    argv.push_back(nullptr);

    int result = 0;
    {
        const SpawnLimits limits(fileSizeLimit_);
        result = ::posix_spawn(&pid_, argv[0], &actions, &attributes, argv.data(), envp.data());
    }
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (result != 0) throw std::runtime_error("cannot start " + program.string() + ": " + std::to_string(result));
    waitUntilListening();
}

bool GameProcess::hasExited() {
    if (pid_ <= 0) return true;
    if (::waitpid(pid_, &waitStatus_, WNOHANG) == pid_) {
        pid_ = -1;
        return true;
    }
    return false;
}

void GameProcess::waitUntilListening() {
    const std::filesystem::path program = gameFolder_ / "pomlette";
    const unsigned long long sigtermBit = 1ull << (SIGTERM - 1);
    const auto deadline = std::chrono::steady_clock::now() + Deadline;
    while (!(RunsProgram(pid_, program) && (CaughtSignals(pid_) & sigtermBit))) {
        if (hasExited()) throw std::runtime_error("the game ended before it listened for SIGTERM:\n" + output());
        if (std::chrono::steady_clock::now() > deadline)
            throw std::runtime_error("the game never installed a SIGTERM handler:\n" + output());
        std::this_thread::sleep_for(PollInterval);
    }
}

void GameProcess::signal(int signalNumber) {
    if (pid_ > 0) ::kill(pid_, signalNumber);
}

ExitStatus GameProcess::stop(int signalNumber) {
    if (pid_ > 0) ::kill(pid_, signalNumber);
    return waitForExit();
}

ExitStatus GameProcess::waitForExit() {
    const auto deadline = std::chrono::steady_clock::now() + Deadline;
    while (!hasExited()) {
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
            pid_ = -1;
            throw std::runtime_error("the game did not end after the stop signal:\n" + output());
        }
        std::this_thread::sleep_for(PollInterval);
    }
    if (WIFEXITED(waitStatus_)) return {true, WEXITSTATUS(waitStatus_)};
    return {false, WTERMSIG(waitStatus_)};
}

std::string GameProcess::output() const {
    std::ifstream in(root_.path() / "output.txt");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace game::test
