/*
 * Picks one soundfont from a folder: the preferred name if it is a regular file, otherwise the
 * least path among the .sf2 files.
 */
#include "music/sound_font.h"

#include <algorithm>
#include <system_error>
#include <vector>

namespace toolkit {

std::optional<std::filesystem::path> findGeneralMidiSoundFont(const std::filesystem::path& folder) {
    std::error_code error;
    const std::filesystem::path preferred = folder / "default-GM.sf2";
    // A dangling alternatives link counts as missing.
    if (std::filesystem::is_regular_file(preferred, error)) return preferred;

    std::vector<std::filesystem::path> others;
    // With the error code, a folder that cannot be opened gives an empty loop, and so nullopt,
    // instead of an exception.
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        if (entry.path().extension() == ".sf2" && entry.is_regular_file(error)) others.push_back(entry.path());
    }
    if (others.empty()) return std::nullopt;
    return *std::min_element(others.begin(), others.end());
}

}  // namespace toolkit
