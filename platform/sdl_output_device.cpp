#include "platform/sdl_output_device.h"

#include <cstdio>
#include <string_view>

#include "platform/sdl_audio.h"

namespace sonomerge::platform {
namespace {

// SDL's words for a device that another stream holds.
constexpr std::string_view kAlreadyOpen = "Audio device already open";

}  // namespace

MMRESULT openSdlOutput(const std::string& outputName, const SDL_AudioSpec& wanted, SDL_AudioSpec& obtained,
                       SDL_AudioDeviceID& id) {
    freeSdlDataAtThreadEnd();  // a device that cannot be had leaves its error with SDL
    const char* name = outputName.empty() ? nullptr : outputName.c_str();
    id = SONOMERGE_SDL(SDL_OpenAudioDevice)(name, 0, &wanted, &obtained, 0);
    if (id != 0) return MMSYSERR_NOERROR;
    const std::string error = sdlError();
    std::fprintf(stderr, "audio: cannot open %s: %.*s\n", name ? name : "the default device", int(error.size()),
                 error.data());
    return error == kAlreadyOpen ? MMSYSERR_ALLOCATED : MMSYSERR_NODRIVER;
}

}  // namespace sonomerge::platform
