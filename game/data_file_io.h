#pragma once
// Atomic replacement of the game's data files.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace game {

// The file that `file` names once every symbolic link on the way has been followed; it need not
// exist. `file` itself when it is no link. Links are followed only where the kernel's protection of
// shared folders would follow them: a link in a sticky folder that anyone may write to only when
// it is this user's or the folder owner's. nullopt when a link on the way is not to be followed,
// so that a player running as root never writes where another user's link points.
std::optional<std::filesystem::path> LinkedFile(const std::filesystem::path& file);

// Writes a new temporary file beside `file` (beside the file a link names, so that the link stays),
// flushes it to disk and renames it over the file, so that a crash or a full disk never leaves a
// truncated file. On failure the file keeps its old bytes, the temporary file is removed and
// GameDataError is thrown, as it is when a link on the way is not to be followed. The file keeps
// its owner and group; where no new file can be made or given them, the file is rewritten in place.
void ReplaceDataFile(const std::filesystem::path& file, std::string_view bytes);

// Removes the temporary files that saves of `file` killed midway left behind.
void RemoveLeftoverTemporaries(const std::filesystem::path& file);

}  // namespace game
