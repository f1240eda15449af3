#pragma once
// The command line of sonomerge-render.

#include <optional>
#include <string>
#include <vector>

#include "sonomerge/mixer.h"

namespace sonomerge::tools {

struct RenderOptions {
    MixerOptions mixer;  // offline, no channel open: the script opens them
    std::string logFile;
    bool info = false;
    bool help = false;
    std::string script;
    std::string output;
};

// Null, with the reason in error, when the command line is not usable.
std::optional<RenderOptions> ParseRenderOptions(const std::vector<std::string>& arguments, std::string& error);

extern const char* const RenderUsage;

}  // namespace sonomerge::tools
