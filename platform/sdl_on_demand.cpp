// SDL2's functions that the mixer and the music call, forwarded to libSDL2 opened at the first
// of them (setting the hints before SDL's audio starts).

#include <SDL.h>

#include "platform/on_demand_library.h"

namespace {

// The handle that SDL_GetError and the forwarders here share, so a failure to open the library is
// the one SDL_GetError reports. The name is that of the installed runtime library, version number
// included.
sonomerge::platform::OnDemandLibrary sdl("libSDL2-2.0.so.0");

}  // namespace

// Without the library, SDL's audio does not start and says why.
SONOMERGE_FORWARD_ON_DEMAND(sdl, int, SDL_InitSubSystem, (Uint32 flags), (flags))
extern "C" const char* SDL_GetError(void) {
    // Written out because its fallback is the reason for the failure. The symbol is looked up
    // once, at the first call, and a null result is kept as well; concurrent first calls wait for
    // that one lookup. decltype takes only the type from SDL.h, so the function does not call
    // itself.
    static const auto real = reinterpret_cast<decltype(&SDL_GetError)>(sdl.symbol("SDL_GetError"));
    return real != nullptr ? real() : sdl.failure().c_str();
}

// Parameters and arguments are listed separately, each in parentheses to stay a single macro
// argument, and have to agree in order. Out parameters such as `obtained` and `spec` are passed on
// as the caller's own pointers, so SDL fills the caller's storage directly.
SONOMERGE_FORWARD_ON_DEMAND(sdl, void, SDL_QuitSubSystem, (Uint32 flags), (flags))
SONOMERGE_FORWARD_ON_DEMAND(sdl, SDL_bool, SDL_SetHint, (const char* name, const char* value), (name, value))
SONOMERGE_FORWARD_ON_DEMAND(sdl, void, SDL_free, (void* memory), (memory))
SONOMERGE_FORWARD_ON_DEMAND(sdl, void, SDL_AddEventWatch, (SDL_EventFilter filter, void* data), (filter, data))
SONOMERGE_FORWARD_ON_DEMAND(sdl, void, SDL_DelEventWatch, (SDL_EventFilter filter, void* data), (filter, data))
SONOMERGE_FORWARD_ON_DEMAND(sdl, const char*, SDL_GetCurrentAudioDriver, (void), ())
SONOMERGE_FORWARD_ON_DEMAND(sdl, int, SDL_GetNumAudioDevices, (int capture), (capture))
SONOMERGE_FORWARD_ON_DEMAND(sdl, const char*, SDL_GetAudioDeviceName, (int index, int capture), (index, capture))
SONOMERGE_FORWARD_ON_DEMAND(sdl, int, SDL_GetAudioDeviceSpec, (int index, int capture, SDL_AudioSpec* spec),
                            (index, capture, spec))
SONOMERGE_FORWARD_ON_DEMAND(sdl, int, SDL_GetDefaultAudioInfo, (char** name, SDL_AudioSpec* spec, int capture),
                            (name, spec, capture))
SONOMERGE_FORWARD_ON_DEMAND(sdl, SDL_AudioDeviceID, SDL_OpenAudioDevice,
                            (const char* device, int capture, const SDL_AudioSpec* desired, SDL_AudioSpec* obtained,
                             int changes),
                            (device, capture, desired, obtained, changes))
SONOMERGE_FORWARD_ON_DEMAND(sdl, void, SDL_CloseAudioDevice, (SDL_AudioDeviceID device), (device))
SONOMERGE_FORWARD_ON_DEMAND(sdl, void, SDL_PauseAudioDevice, (SDL_AudioDeviceID device, int pause), (device, pause))
SONOMERGE_FORWARD_ON_DEMAND(sdl, SDL_AudioStatus, SDL_GetAudioDeviceStatus, (SDL_AudioDeviceID device), (device))
SONOMERGE_FORWARD_ON_DEMAND(sdl, void, SDL_LockAudioDevice, (SDL_AudioDeviceID device), (device))
SONOMERGE_FORWARD_ON_DEMAND(sdl, void, SDL_UnlockAudioDevice, (SDL_AudioDeviceID device), (device))
