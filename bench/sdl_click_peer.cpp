// The peer of the click-to-sound and dropout rows: a minimal SDL2 program that keeps its audio
// device open in 16-bit stereo at the given rate, with the given buffer, and queues a WAV file
// on every mouse click into its window; or, with --once, plays it once and ends.
//   sdl_click_peer FILE.wav RATE FRAMES [--once]

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// The file in the device's format, converted by SDL.
std::vector<Uint8> Converted(const char* file, const SDL_AudioSpec& device) {
    SDL_AudioSpec spec{};
    Uint8* sound = nullptr;
    Uint32 length = 0;
    if (SDL_LoadWAV(file, &spec, &sound, &length) == nullptr) return {};
    SDL_AudioStream* stream =
        SDL_NewAudioStream(spec.format, spec.channels, spec.freq, device.format, device.channels, device.freq);
    std::vector<Uint8> bytes;
    if (stream != nullptr && SDL_AudioStreamPut(stream, sound, int(length)) == 0 && SDL_AudioStreamFlush(stream) == 0) {
        bytes.resize(size_t(SDL_AudioStreamAvailable(stream)));
        bytes.resize(size_t(std::max(0, SDL_AudioStreamGet(stream, bytes.data(), int(bytes.size())))));
    }
    SDL_FreeAudioStream(stream);
    SDL_FreeWAV(sound);
    return bytes;
}

}  // namespace

int main(int argc, char** argv) {
    const bool once = argc == 5 && std::strcmp(argv[4], "--once") == 0;
    if ((argc != 4 && !once) || SDL_Init(SDL_INIT_AUDIO | (once ? 0 : SDL_INIT_VIDEO)) != 0) return 2;
    SDL_AudioSpec spec{};
    spec.freq = std::atoi(argv[2]);
    spec.format = AUDIO_S16SYS;
    spec.channels = 2;
    spec.samples = Uint16(std::atoi(argv[3]));
    const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &spec, nullptr, 0);
    const std::vector<Uint8> sound = Converted(argv[1], spec);
    if (device == 0 || sound.empty()) {
        std::fprintf(stderr, "%s\n", SDL_GetError());
        return 1;
    }
    SDL_PauseAudioDevice(device, 0);
    if (once) {
        SDL_QueueAudio(device, sound.data(), Uint32(sound.size()));
        while (SDL_GetQueuedAudioSize(device) > 0) SDL_Delay(5);
        // What SDL and the server still hold, with room to spare: only breaks are counted.
        SDL_Delay(300);
    } else {
        SDL_Window* window = SDL_CreateWindow("sdl_click_peer", 252, 119, 482, 326, SDL_WINDOW_SHOWN);
        if (window == nullptr) return 1;
        for (SDL_Event event; SDL_WaitEvent(&event) && event.type != SDL_QUIT;)
            if (event.type == SDL_MOUSEBUTTONDOWN) SDL_QueueAudio(device, sound.data(), Uint32(sound.size()));
    }
    SDL_CloseAudioDevice(device);
    SDL_Quit();
    return 0;
}
