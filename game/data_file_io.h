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

// The file that `file` names once every symbolic link on the way has been followed; it need not
// exist. `file` itself when it is no link.
std::filesystem::path LinkedFile(const std::filesystem::path& file);

// Writes a new temporary file beside `file` (beside the file a link names, so that the link stays),
// flushes it to disk and renames it over the file, so that a crash or a full disk never leaves a
// truncated file. On failure the file keeps its old bytes, the temporary file is removed and
// GameDataError is thrown. Where no new file can be made, the file is rewritten in place instead.
void ReplaceDataFile(const std::filesystem::path& file, std::string_view bytes);

// Removes the temporary files that saves of `file` killed midway left behind.
void RemoveLeftoverTemporaries(const std::filesystem::path& file);

}  // namespace game
