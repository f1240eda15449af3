/*
 * Starts a built program as a child process with its two streams redirected to files in the
 * scratch folder, so output is read back from disk, even while the program runs. Both the blocking
 * and the time-limited wait end in collect, which turns the exit status and the files' contents
 * into a ToolRun. RunTool does the whole sequence in one call.
 */
#include "tool_process.h"
#include "tests/support/build_folders.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>

#include "tests/support/sound_files.h"
#include "tests/support/whole_files.h"

namespace testing_support {
namespace {

std::vector<std::string> CommandLine(const std::string& program, const std::vector<std::string>& arguments) {
    std::vector<std::string> argv{(BuiltProgramFolder() / program).string()};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return argv;
}

}  // namespace

// The file names come from the program name alone, so two runs of one program need separate
// scratch folders to keep their output apart. The paths must stay declared before process_, whose
// initializer reads them.
RunningTool::RunningTool(const std::string& program, const std::vector<std::string>& arguments,
                         const std::map<std::string, std::string>& environment, const std::filesystem::path& scratch)
    : outPath_(scratch / (program + ".out")), errPath_(scratch / (program + ".err")),
      process_(CommandLine(program, arguments),
               ChildOptions().withEnvironment(environment).withOutput(outPath_).withErrors(errPath_)) {}

std::string RunningTool::outputSoFar() const { return ReadFileBytes(outPath_); }

std::optional<ToolRun> RunningTool::waitFor(std::chrono::milliseconds limit) {
    if (const auto status = process_.waitFor(limit)) return collect(*status);
    return std::nullopt;
}

ToolRun RunningTool::wait() { return collect(process_.wait()); }

ToolRun RunningTool::collect(const ExitStatus& status) const {
    return {status.exited ? status.code : -1, ReadFileBytes(outPath_), ReadFileBytes(errPath_)};
}

ToolRun RunTool(const std::string& program, const std::vector<std::string>& arguments,
                const std::map<std::string, std::string>& environment, const std::filesystem::path& scratch) {
    return RunningTool(program, arguments, environment, scratch).wait();
}

std::string ReadDiskRecording(const std::filesystem::path& path) {
    const std::string wide = ReadFileBytes(path);
    const auto bytes = testing_support::NarrowedFromS16(std::vector<uint8_t>(wide.begin(), wide.end()));
    // This expectation does not end the test; the caller continues with an empty string.
    EXPECT_TRUE(bytes.has_value()) << path << " does not hold 8-bit samples widened to 16 bits";
    return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
}

}  // namespace testing_support
