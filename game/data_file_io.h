#pragma once
// Atomic replacement of the game's data files.

#include <filesystem>
#include <string>
#include <string_view>

namespace game {

// Writes a temporary file beside `file`, flushes it to disk and renames it over `file`, so that a
// crash or a full disk never leaves a truncated file. On failure `file` keeps its old bytes, the
// temporary file is removed and GameDataError is thrown.
void ReplaceDataFile(const std::filesystem::path& file, std::string_view bytes);

}  // namespace game
