#include "platform/sdl_outputs.h"

#include <SDL.h>

namespace sonomerge::platform {
namespace {

// Backends that cannot list their devices still open a default one under this name.
constexpr const char* kUnlistedDeviceName = "System audio output device";

}  // namespace

std::vector<SdlOutput> listSdlOutputs() {
    const int count = SDL_GetNumAudioDevices(0);
    std::vector<SdlOutput> outputs;
    if (count < 0) return {{kUnlistedDeviceName, true, 0}};
    if (count == 0) return outputs;

    std::string defaultName;
    char* name = nullptr;
    SDL_AudioSpec spec{};
    if (SDL_GetDefaultAudioInfo(&name, &spec, 0) == 0 && name != nullptr) {
        defaultName = name;
        outputs.push_back({defaultName, true, spec.channels});
    }
    SDL_free(name);

    bool defaultSkipped = defaultName.empty();
    for (int i = 0; i < count; ++i) {
        const char* listed = SDL_GetAudioDeviceName(i, 0);
        const std::string listedName = listed != nullptr ? listed : kUnlistedDeviceName;
        if (!defaultSkipped && listedName == defaultName) {
            defaultSkipped = true;
            continue;
        }
        SdlOutput output{listedName, false, 0};
        if (SDL_GetAudioDeviceSpec(i, 0, &spec) == 0) output.channels = spec.channels;
        outputs.push_back(output);
    }
    return outputs;
}

}  // namespace sonomerge::platform
