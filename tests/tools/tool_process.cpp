#include "tool_process.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <thread>

namespace testing_support {

std::string ReadText(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

RunningTool::RunningTool(pid_t pid, std::filesystem::path outPath, std::filesystem::path errPath)
    : pid_(pid), outPath_(std::move(outPath)), errPath_(std::move(errPath))
{
}

RunningTool::~RunningTool()
{
    if (pid_ <= 0)
        return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
}

std::string RunningTool::outputSoFar() const
{
    return ReadText(outPath_);
}

std::optional<ToolRun> RunningTool::waitFor(std::chrono::milliseconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_)
            return collect(status);
        if (std::chrono::steady_clock::now() >= deadline)
            return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

ToolRun RunningTool::wait()
{
    int status = 0;
    waitpid(pid_, &status, 0);
    return collect(status);
}

ToolRun RunningTool::collect(int status)
{
    pid_ = -1;
    ToolRun run;
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = ReadText(outPath_);
    run.err = ReadText(errPath_);
    return run;
}

ToolRun RunTool(const std::string& program, const std::vector<std::string>& arguments,
                const std::map<std::string, std::string>& environment, const std::filesystem::path& scratch)
{
    return StartTool(program, arguments, environment, scratch)->wait();
}

std::unique_ptr<RunningTool> StartTool(const std::string& program, const std::vector<std::string>& arguments,
                                       const std::map<std::string, std::string>& environment,
                                       const std::filesystem::path& scratch)
{
    const char* binDir = std::getenv("POMLETTE_BIN_DIR");
    if (binDir == nullptr)
        throw std::runtime_error("POMLETTE_BIN_DIR is not set");
    const std::string path = (std::filesystem::path(binDir) / program).string();
    const auto outPath = scratch / (program + ".out");
    const auto errPath = scratch / (program + ".err");

    std::vector<std::string> argv{path};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    std::vector<char*> rawArgv;
    for (std::string& argument : argv)
        rawArgv.push_back(argument.data());
    rawArgv.push_back(nullptr);

    // Everything the child needs is built before the fork: it only redirects and executes.
    std::map<std::string, std::string> variables;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text = *entry;
        const size_t equals = text.find('=');
        variables[text.substr(0, equals)] = equals == std::string::npos ? "" : text.substr(equals + 1);
    }
    for (const auto& [name, value] : environment)
        variables[name] = value;
    std::vector<std::string> envp;
    for (const auto& [name, value] : variables)
        envp.push_back(name + "=" + value);
    std::vector<char*> rawEnvp;
    for (std::string& entry : envp)
        rawEnvp.push_back(entry.data());
    rawEnvp.push_back(nullptr);

    const pid_t child = fork();
    if (child == 0) {
        const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(out, STDOUT_FILENO);
        dup2(err, STDERR_FILENO);
        execve(path.c_str(), rawArgv.data(), rawEnvp.data());
        _exit(127);
    }
    return std::make_unique<RunningTool>(child, outPath, errPath);
}

}  // namespace testing_support
