#include "tool_process.h"

#include <sys/wait.h>

#include "child_process.h"
#include "sound_files.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <thread>

namespace testing_support {

std::string ReadText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

RunningTool::RunningTool(pid_t pid, std::filesystem::path outPath, std::filesystem::path errPath)
    : pid_(pid), outPath_(std::move(outPath)), errPath_(std::move(errPath)) {}

RunningTool::~RunningTool() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
}

std::string RunningTool::outputSoFar() const { return ReadText(outPath_); }

std::optional<ToolRun> RunningTool::waitFor(std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) return collect(status);
        if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

ToolRun RunningTool::wait() {
    int status = 0;
    waitpid(pid_, &status, 0);
    return collect(status);
}

ToolRun RunningTool::collect(int status) {
    pid_ = -1;
    ToolRun run;
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = ReadText(outPath_);
    run.err = ReadText(errPath_);
    return run;
}

ToolRun RunTool(const std::string& program, const std::vector<std::string>& arguments,
                const std::map<std::string, std::string>& environment, const std::filesystem::path& scratch) {
    return StartTool(program, arguments, environment, scratch)->wait();
}

std::unique_ptr<RunningTool> StartTool(const std::string& program, const std::vector<std::string>& arguments,
                                       const std::map<std::string, std::string>& environment,
                                       const std::filesystem::path& scratch) {
    const char* binDir = std::getenv("POMLETTE_BIN_DIR");
    if (binDir == nullptr) throw std::runtime_error("POMLETTE_BIN_DIR is not set");
    const std::string path = (std::filesystem::path(binDir) / program).string();
    const auto outPath = scratch / (program + ".out");
    const auto errPath = scratch / (program + ".err");

    std::vector<std::string> argv{path};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return std::make_unique<RunningTool>(Spawn(argv, environment, outPath, errPath), outPath, errPath);
}

std::string ReadDiskRecording(const std::filesystem::path& path) {
    const std::string wide = ReadText(path);
    const auto bytes = pomlette::test::NarrowedFromS16(std::vector<uint8_t>(wide.begin(), wide.end()));
    EXPECT_TRUE(bytes.has_value()) << path << " does not hold 8-bit samples widened to 16 bits";
    return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
}

}  // namespace testing_support
