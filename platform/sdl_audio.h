#pragma once
// What every SDL audio stream of this process shares: how SDL is reached and its audio started,
// how long a device buffer lasts, and the hand-over of 8-bit samples to SDL.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/on_demand_library.h"

// An SDL function, from libSDL2 opened at the first call into it (never linked):
// SONOMERGE_SDL(SDL_OpenAudioDevice)(...). Only once initSdlAudio() has succeeded.
#define SONOMERGE_SDL(name) SONOMERGE_ON_DEMAND(::sonomerge::platform::sdlLibrary(), name)

namespace sonomerge::platform {

// Opens libSDL2 and starts SDL's audio (and the event subsystem it needs) for this process;
// false when SDL cannot be loaded or has no audio (sdlError() says why). Signals stay the
// program's: SDL installs no handler for SIGINT or SIGTERM.
bool initSdlAudio();
// SDL's last error on this thread, or why libSDL2 could not be loaded.
std::string sdlError();

// SDL keeps data for each thread that calls it (its last error among it) and frees it only for
// threads of its own making: called on a thread before it calls SDL, this frees the thread's
// share when the thread ends.
void freeSdlDataAtThreadEnd();

// How long one SDL device buffer lasts unless its opener says otherwise, whatever the rate.
inline constexpr std::chrono::milliseconds kDefaultSdlBufferTime{23};
// Frames of one buffer at the rate: a power of two near the buffer time, which is held to 5..500 ms.
uint16_t sdlBufferFrames(int rate, std::chrono::milliseconds time);

// Sound servers fill an 8-bit stream that runs dry with a full-scale value, so SDL only ever gets
// signed 16-bit samples. The count unsigned bytes at bytes + count become count native-order
// samples from bytes on, in place: (b - 128) x 256, silence 0.
void widenToS16(uint8_t* bytes, size_t count);

}  // namespace sonomerge::platform
