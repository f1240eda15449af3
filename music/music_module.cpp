/*
 * Looks for the module file in the given folders in order, opens it with dlopen and returns its
 * entry as a function pointer. The first folder that holds the file decides: if it fails to load
 * there, or lacks the entry, an exception ends the search and later folders are not tried.
 */
#include "music/music_module.h"

#include <dlfcn.h>

#include <string>

#include "music/media_player_error.h"

namespace toolkit {

std::vector<std::filesystem::path> musicModuleFolders() {
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe").parent_path();
    return {program, (program / POMLETTE_INSTALLED_MODULE_FROM_PROGRAM).lexically_normal()};
}

NewMidiSynth loadMusicModule(const std::vector<std::filesystem::path>& folders) {
    std::string searched;
    for (const std::filesystem::path& folder : folders) {
        const std::filesystem::path module = folder / kMusicModuleFileName;
        std::error_code error;
        if (!std::filesystem::exists(module, error)) {
            searched += (searched.empty() ? "" : ", ") + folder.string();
            continue;
        }
        // RTLD_NOW resolves every function here, so an unresolved one fails this load and not a
        // later call; RTLD_LOCAL keeps the module's symbols out of other libraries' lookups.
        void* handle = dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) throw MediaPlayerError(std::string("Cannot load the music module: ") + dlerror());
        if (void* entry = dlsym(handle, kNewMidiSynthEntry)) return reinterpret_cast<NewMidiSynth>(entry);
        dlclose(handle);
        throw MediaPlayerError("The music module " + module.string() + " lacks " + kNewMidiSynthEntry);
    }
    throw MediaPlayerError(std::string("No music module ") + kMusicModuleFileName + " in " + searched);
}

}  // namespace toolkit
