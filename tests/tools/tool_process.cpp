#include "tool_process.h"

#include "child_process.h"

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
    ToolRun run;
    run.exitCode = WaitForExit(Spawn(argv, environment, outPath, errPath));
    run.out = ReadText(outPath);
    run.err = ReadText(errPath);
    return run;
}

}  // namespace testing_support
