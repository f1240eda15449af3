#pragma once
// Runs one of the build's programs with arguments and extra environment, capturing its
// standard output and error.

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace testing_support {

struct ToolRun {
    int exitCode = -1;  // -1 when it did not exit normally
    std::string out;
    std::string err;
};

// The program is looked up in POMLETTE_BIN_DIR; scratch holds the captured streams.
ToolRun RunTool(const std::string& program, const std::vector<std::string>& arguments,
                const std::map<std::string, std::string>& environment, const std::filesystem::path& scratch);

std::string ReadText(const std::filesystem::path& path);

}  // namespace testing_support
