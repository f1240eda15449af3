#pragma once
// Atomic replacement of the game's data files.

#include <filesystem>
#include <string>
#include <string_view>

namespace game {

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
