#pragma once
// Opening one of SDL's outputs for a stream, the same way for every kind of stream.

#include <SDL.h>

#include <string>

#include "platform/wave_out.h"

namespace sonomerge::platform {

// Opens outputName (empty: SDL's default device) for wanted, paused, into id; SDL's audio must be
// initialised. MMSYSERR_ALLOCATED when another stream holds a device of one stream (the dummy
// driver's among them), else MMSYSERR_NODRIVER when it cannot be had, said on stderr with SDL's
// reason.
MMRESULT openSdlOutput(const std::string& outputName, const SDL_AudioSpec& wanted, SDL_AudioSpec& obtained,
                       SDL_AudioDeviceID& id);

}  // namespace sonomerge::platform
