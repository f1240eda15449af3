#pragma once
// Runs one of the build's programs with arguments and extra environment, capturing its
// standard output and error.

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace testing_support {

struct ToolRun {
    int exitCode = -1;  // -1 when it did not exit normally
    std::string out;
    std::string err;
};

// A program started and not yet waited for; killed and reaped if it is still running at the end.
class RunningTool {
public:
    RunningTool(pid_t pid, std::filesystem::path outPath, std::filesystem::path errPath);
    ~RunningTool();
    RunningTool(const RunningTool&) = delete;
    RunningTool& operator=(const RunningTool&) = delete;

    pid_t pid() const { return pid_; }
    // What it has written to its standard output so far.
    std::string outputSoFar() const;
    // Its run once it has ended; nothing when it is still running after `limit`.
    std::optional<ToolRun> waitFor(std::chrono::milliseconds limit);
    ToolRun wait();

private:
    ToolRun collect(int status);

    pid_t pid_;
    std::filesystem::path outPath_;
    std::filesystem::path errPath_;
};

// The program is looked up in POMLETTE_BIN_DIR; scratch holds the captured streams.
std::unique_ptr<RunningTool> StartTool(const std::string& program, const std::vector<std::string>& arguments,
                                       const std::map<std::string, std::string>& environment,
                                       const std::filesystem::path& scratch);
ToolRun RunTool(const std::string& program, const std::vector<std::string>& arguments,
                const std::map<std::string, std::string>& environment, const std::filesystem::path& scratch);

std::string ReadText(const std::filesystem::path& path);
// What SDL's disk driver wrote, back in the mixer's 8-bit bytes: SDL is handed each one widened
// to 16 bits. A failed expectation, and nothing, when the file holds other samples.
std::string ReadDiskRecording(const std::filesystem::path& path);

}  // namespace testing_support
