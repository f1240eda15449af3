#include "platform/sdl_audio.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>

namespace sonomerge::platform {
namespace {

// 23 ms by default: what an SDL program's usual 1,024 frames at 44.1 kHz last, so a click is
// heard as soon as in theirs at any rate; the sound server keeps a buffer of its own behind it.
constexpr std::chrono::milliseconds kShortestBufferTime{5};
constexpr std::chrono::milliseconds kLongestBufferTime{500};

}  // namespace

bool initSdlAudio() {
    if (!sdlLibrary().available()) return false;
    SONOMERGE_SDL(SDL_SetHint)(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    return SONOMERGE_SDL(SDL_InitSubSystem)(SDL_INIT_AUDIO | SDL_INIT_EVENTS) == 0;
}

std::string sdlError() { return sdlLibrary().available() ? SONOMERGE_SDL(SDL_GetError)() : sdlLibrary().failure(); }

void freeSdlDataAtThreadEnd() {
    struct ThreadEnd {
        ~ThreadEnd() { SONOMERGE_SDL(SDL_TLSCleanup)(); }
    };
    thread_local ThreadEnd atEnd;
}

uint16_t sdlBufferFrames(int rate, std::chrono::milliseconds time) {
    const int64_t milliseconds = std::clamp(time, kShortestBufferTime, kLongestBufferTime).count();
    const int64_t wanted = std::max<int64_t>(1, int64_t(rate) * milliseconds / 1000);
    int64_t frames = 1;
    while (frames * 2 <= wanted) frames *= 2;
    // The nearer of the two powers of two around the wanted count.
    if (wanted - frames > frames * 2 - wanted) frames *= 2;
    return static_cast<uint16_t>(std::min<int64_t>(frames, 32768));
}

void widenToS16(uint8_t* bytes, size_t count) {
    // Forwards: sample i is written over bytes 2i and 2i+1, never past count + i, so every
    // byte is read before it is overwritten.
    for (size_t i = 0; i < count; ++i) {
        const int16_t sample = static_cast<int16_t>((int(bytes[count + i]) - 128) * 256);
        std::memcpy(bytes + 2 * i, &sample, sizeof sample);
    }
}

}  // namespace sonomerge::platform
