#pragma once
// Where Debian puts General MIDI soundfonts: default-GM.sf2 is the system's choice
// (an alternatives link), any other .sf2 beside it will do when that is missing.

#include <filesystem>
#include <optional>

namespace toolkit {

inline const std::filesystem::path kSoundFontFolder = "/usr/share/sounds/sf2";

// default-GM.sf2 in the folder, else the first other .sf2 file by name, else nothing.
std::optional<std::filesystem::path> findGeneralMidiSoundFont(const std::filesystem::path& folder);

}  // namespace toolkit
