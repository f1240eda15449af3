#pragma once
// Whole-file reads and atomic replacement of the game's data files.

#include <filesystem>
#include <string>
#include <string_view>

namespace game {

// The file's bytes; throws GameDataError when it cannot be opened or read.
std::string ReadDataFile(const std::filesystem::path& file);

// The text of a data file: a Ctrl-Z byte ends it, whatever follows is not read.
std::string_view TextBeforeEndOfFileMark(std::string_view bytes);

// Writes a temporary file beside `file`, flushes it to disk and renames it over `file`, so that a
// crash or a full disk never leaves a truncated file. On failure `file` keeps its old bytes, the
// temporary file is removed and GameDataError is thrown.
void ReplaceDataFile(const std::filesystem::path& file, std::string_view bytes);

}  // namespace game
