#pragma once
// The music synthesiser lives in a module of its own, opened at the first song: the synthesiser
// library and the many libraries it brings stay out of the program's start. The module is looked
// for beside the program (a game folder, the build tree), then in the installed module folder as
// seen from the program's folder.

#include <filesystem>
#include <vector>

#include "music/midi_synth.h"

namespace toolkit {

inline constexpr char kMusicModuleFileName[] = "pomlette-music.so";

// The running program's folder, then the installed module folder seen from it.
std::vector<std::filesystem::path> musicModuleFolders();

// Opens the module from the first of the folders that holds it and returns its entry. The module
// stays loaded while the process lives: what it made may outlive any one caller. Throws
// MediaPlayerError saying why when no folder holds it or it cannot be loaded.
NewMidiSynth loadMusicModule(const std::vector<std::filesystem::path>& folders);

}  // namespace toolkit
