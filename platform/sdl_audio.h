#pragma once
// What every SDL audio stream of this process shares: how SDL's audio is started, how long a
// device buffer lasts, and the hand-over of 8-bit samples to SDL.

#include <chrono>
#include <cstddef>
#include <cstdint>

namespace sonomerge::platform {

// Starts SDL's audio (and the event subsystem it needs) for this process; false when SDL has
// no audio. Signals stay the program's: SDL installs no handler for SIGINT or SIGTERM.
bool initSdlAudio();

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
