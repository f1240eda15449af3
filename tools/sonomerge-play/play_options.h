#pragma once
// The command line of sonomerge-play.

#include <optional>
#include <string>
#include <vector>

namespace sonomerge::tools {

struct PlayOptions {
    bool mix = false;
    bool help = false;
    bool list = false;
    std::vector<std::string> files;
};

// Null, with the reason in error, when the command line is not usable.
std::optional<PlayOptions> ParsePlayOptions(const std::vector<std::string>& arguments, std::string& error);

extern const char* const PlayUsage;

}  // namespace sonomerge::tools
