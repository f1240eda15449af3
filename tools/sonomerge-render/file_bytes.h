#pragma once
// Whole files read for the render tool: the script and the images loaded through memory.

#include <filesystem>
#include <optional>
#include <string>

namespace sonomerge::tools {

// The bytes of a regular file; nothing when it is missing, unreadable, no regular file (a FIFO,
// a device) or longer than a memory file can describe (2 GiB).
std::optional<std::string> ReadWholeFile(const std::filesystem::path& path);

}  // namespace sonomerge::tools
