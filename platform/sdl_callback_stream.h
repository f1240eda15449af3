#pragma once
// A pull stream on an SDL audio device: SDL's audio thread calls the source for each buffer.

#include <chrono>
#include <memory>
#include <string>

#include "platform/pull_stream.h"
#include "platform/wave_out.h"

namespace sonomerge::platform {

// Opens outputName (empty: SDL's default device) at once and starts it; SDL's audio must be
// initialised. The buffer holds sdlBufferFrames(rate, bufferTime) frames, or what SDL grants.
// MMSYSERR_ALLOCATED when another stream holds a device of one stream, else MMSYSERR_NODRIVER
// when it cannot be had. 8-bit output is widened to 16-bit samples for SDL.
MMRESULT openSdlCallbackStream(const std::string& outputName, const WaveFormat& format, PullSource& source,
                               std::chrono::milliseconds bufferTime, std::unique_ptr<PullStream>& stream);

}  // namespace sonomerge::platform
