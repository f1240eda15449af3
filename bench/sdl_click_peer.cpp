// The peer of the click-to-sound rows: a minimal SDL2 program that keeps its audio device
// open and queues a WAV file on every mouse click into its window, in the mixer's output
// format and with the same buffer size as the game's device.
//   sdl_click_peer FILE.wav

#include <SDL.h>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2 || SDL_Init(SDL_INIT_VIDEO | SDL_INIT_AUDIO) != 0) return 2;
    SDL_AudioSpec spec{};
    Uint8* sound = nullptr;
    Uint32 length = 0;
    if (SDL_LoadWAV(argv[1], &spec, &sound, &length) == nullptr) {
        std::fprintf(stderr, "%s\n", SDL_GetError());
        return 1;
    }
    spec.samples = 1024;
    const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &spec, nullptr, 0);
    SDL_Window* window = SDL_CreateWindow("sdl_click_peer", 252, 119, 482, 326, SDL_WINDOW_SHOWN);
    if (device == 0 || window == nullptr) {
        std::fprintf(stderr, "%s\n", SDL_GetError());
        return 1;
    }
    SDL_PauseAudioDevice(device, 0);
    for (SDL_Event event; SDL_WaitEvent(&event) && event.type != SDL_QUIT;) {
        if (event.type == SDL_MOUSEBUTTONDOWN) SDL_QueueAudio(device, sound, length);
    }
    SDL_CloseAudioDevice(device);
    SDL_FreeWAV(sound);
    SDL_Quit();
    return 0;
}
