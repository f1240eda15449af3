// The peer of the real-time rows: a plain SDL2 program that mixes in its own audio callback, 16-bit
// stereo at 44,100 Hz with 1,024-frame buffers. A call changes the sounds' state under the
// device's lock and is heard from the next callback.

#include <SDL.h>

#include <algorithm>
#include <stdexcept>
#include <string>

#include "scripted_player.h"

namespace {

struct Sound {
    const std::vector<int16_t>* samples = nullptr;  // null: silent
    // Counts single 16-bit values, not frames, so it moves by two for each stereo frame.
    size_t position = 0;
    bool loops = false;
    float volume = 1;
};

class CallbackPlayer final : public scripted::ScriptedPlayer {
public:
    CallbackPlayer() {
        if (SDL_Init(SDL_INIT_AUDIO) != 0) throw std::runtime_error(SDL_GetError());
        SDL_AudioSpec spec{};
        spec.freq = scripted::Rate;
        spec.format = AUDIO_S16SYS;
        spec.channels = 2;
        spec.samples = scripted::DeviceFrames;
        spec.callback = &CallbackPlayer::Mix;
        spec.userdata = this;
        // With no place given for the obtained format, SDL converts for the hardware itself, and
        // Mix can rely on 16-bit stereo. The device opens paused, so no callback runs before
        // device_ is set.
        device_ = SDL_OpenAudioDevice(nullptr, 0, &spec, nullptr, 0);
        if (device_ == 0) throw std::runtime_error(SDL_GetError());
        SDL_PauseAudioDevice(device_, 0);
    }
    ~CallbackPlayer() override {
        // Closing ends the callbacks, which must happen while the samples that Mix reads still
        // exist.
        SDL_CloseAudioDevice(device_);
        SDL_Quit();
    }

    void playLoop() override {
        change([this] { loop_ = {&loopSamples_, 0, true, 1}; });
    }
    void lowerVolume() override {
        change([this] { loop_.volume = scripted::LoweredVolume; });
    }
    void stop() override {
        change([this] { loop_.samples = nullptr; });
    }
    void playCue() override {
        change([this] { cue_ = {&cueSamples_, 0, false, 1}; });
    }
    bool cueSounding() override {
        bool sounding = false;
        change([&] { sounding = cue_.samples != nullptr; });
        return sounding;
    }
    void idle(std::chrono::milliseconds time) override { SDL_Delay(Uint32(time.count())); }

private:
    // SDL holds the same lock around the callback, so Mix sees a change either whole or not yet.
    template <class Change>
    void change(Change&& change) {
        SDL_LockAudioDevice(device_);
        change();
        SDL_UnlockAudioDevice(device_);
    }

    // Adds the sound onto what out already holds, limiting each sum: 30,000 and 10,000 give
    // 32,767, not a wrapped negative value. A sound that ends inside the buffer clears samples,
    // which stops this loop and is what cueSounding looks for; a looping one goes on from its
    // start within the same buffer.
    static void Add(Sound& sound, int16_t* out, size_t count) {
        for (size_t i = 0; i < count && sound.samples; ++i) {
            const int sum = out[i] + int(float((*sound.samples)[sound.position]) * sound.volume);
            out[i] = int16_t(std::clamp(sum, -32768, 32767));
            if (++sound.position == sound.samples->size()) {
                sound.position = 0;
                if (!sound.loops) sound.samples = nullptr;
            }
        }
    }

    static void SDLCALL Mix(void* self, Uint8* stream, int length) {
        auto& player = *static_cast<CallbackPlayer*>(self);
        auto* out = reinterpret_cast<int16_t*>(stream);
        const size_t count = size_t(length) / sizeof(int16_t);
        // Add only adds, so the buffer must start silent. length is in bytes: 1,024 frames are
        // 4,096 bytes, or 2,048 values.
        std::fill(out, out + count, int16_t(0));
        Add(player.loop_, out, count);
        Add(player.cue_, out, count);
    }

    std::vector<int16_t> loopSamples_ = scripted::LevelSamples(scripted::Rate / 2);
    std::vector<int16_t> cueSamples_ = scripted::LevelSamples(int(scripted::Rate * scripted::CueTime.count() / 1000));
    Sound loop_;
    Sound cue_;
    SDL_AudioDeviceID device_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
    return scripted::RunScript(argc, argv, [] { return std::make_unique<CallbackPlayer>(); });
}
