#include "platform/sdl_outputs.h"

#include "platform/pulse_default_output.h"
#include "platform/sdl_audio.h"

#include <SDL.h>

#include <algorithm>
#include <mutex>
#include <optional>
#include <string_view>

namespace sonomerge::platform {
namespace {

// Backends that cannot list their devices still open a default one under this name.
constexpr const char* kUnlistedDeviceName = "System audio output device";

// The name SDL gives its default output, where that can be had safely: SDL 2.26's PulseAudio
// backend reads it from a string its own thread frees meanwhile, so there the server is asked.
std::optional<std::string> defaultOutputName() {
    const char* driver = SONOMERGE_SDL(SDL_GetCurrentAudioDriver)();
    if (driver != nullptr && std::string_view(driver) == "pulseaudio") return pulseDefaultOutputName();
    char* name = nullptr;
    SDL_AudioSpec spec{};
    std::optional<std::string> copy;
    if (SONOMERGE_SDL(SDL_GetDefaultAudioInfo)(&name, &spec, 0) == 0 && name != nullptr) copy = name;
    SONOMERGE_SDL(SDL_free)(name);
    return copy;
}

// SDL's list as it stands, every name copied at once: a name SDL hands out lives only until the
// next count of its devices, which frees those that have gone.
std::vector<SdlOutput> copySdlList(int count) {
    std::vector<SdlOutput> outputs;
    for (int i = 0; i < count; ++i) {
        const char* listed = SONOMERGE_SDL(SDL_GetAudioDeviceName)(i, 0);
        SdlOutput output{listed != nullptr ? listed : kUnlistedDeviceName, false, 0};
        SDL_AudioSpec spec{};
        if (SONOMERGE_SDL(SDL_GetAudioDeviceSpec)(i, 0, &spec) == 0) output.channels = spec.channels;
        outputs.push_back(output);
    }
    return outputs;
}

// Keeps this process's own counts from coming between a name handed out and its copy.
std::mutex listing;

}  // namespace

std::vector<SdlOutput> listSdlOutputs() {
    // Every thread that starts a session lists the outputs first; asking for the default one
    // leaves an error with SDL where the backend cannot tell it.
    freeSdlDataAtThreadEnd();
    std::vector<SdlOutput> outputs;
    {
        const std::lock_guard lock(listing);
        const int count = SONOMERGE_SDL(SDL_GetNumAudioDevices)(0);
        if (count < 0) return {{kUnlistedDeviceName, true, 0}};
        outputs = copySdlList(count);
    }
    if (outputs.empty()) return outputs;

    // The default goes first, once; one SDL does not list (yet) leaves SDL's order.
    const std::optional<std::string> defaultName = defaultOutputName();
    if (!defaultName) return outputs;
    const auto found = std::find_if(outputs.begin(), outputs.end(),
                                    [&defaultName](const SdlOutput& output) { return output.name == *defaultName; });
    if (found == outputs.end()) return outputs;
    found->isDefault = true;
    std::rotate(outputs.begin(), found, found + 1);
    return outputs;
}

}  // namespace sonomerge::platform
