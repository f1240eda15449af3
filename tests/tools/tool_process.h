#pragma once
// Runs one of the build's programs with arguments and extra environment, capturing its
// standard output and error.

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/child_process.h"

namespace testing_support {

struct ToolRun {
    int exitCode = -1;  // -1 when it did not exit normally
    std::string out;
    std::string err;
};

// A program of POMLETTE_BIN_DIR started and not yet waited for; killed if it is still running at
// the end. Its streams go into files in scratch.
class RunningTool {
public:
    RunningTool(const std::string& program, const std::vector<std::string>& arguments,
                const std::map<std::string, std::string>& environment, const std::filesystem::path& scratch);

    pid_t pid() const { return process_.pid(); }
    // What it has written to its standard output so far.
    std::string outputSoFar() const;
    // Its run once it has ended; nothing when it is still running after `limit`.
    std::optional<ToolRun> waitFor(std::chrono::milliseconds limit);
    ToolRun wait();

private:
    ToolRun collect(const ExitStatus& status) const;

    std::filesystem::path outPath_;
    std::filesystem::path errPath_;
    ChildProcess process_;
};

ToolRun RunTool(const std::string& program, const std::vector<std::string>& arguments,
                const std::map<std::string, std::string>& environment, const std::filesystem::path& scratch);

// What SDL's disk driver wrote, back in the mixer's 8-bit bytes: SDL is handed each one widened
// to 16 bits. A failed expectation, and nothing, when the file holds other samples.
std::string ReadDiskRecording(const std::filesystem::path& path);

}  // namespace testing_support
