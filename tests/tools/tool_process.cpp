#include "tool_process.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace testing_support {

std::string ReadText(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

ToolRun RunTool(const std::string& program, const std::vector<std::string>& arguments,
                const std::map<std::string, std::string>& environment, const std::filesystem::path& scratch)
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
    int status = 0;
    waitpid(child, &status, 0);
    ToolRun run;
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = ReadText(outPath);
    run.err = ReadText(errPath);
    return run;
}

}  // namespace testing_support
