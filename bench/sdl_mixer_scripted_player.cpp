// The real-time rows' calls on SDL_mixer 2.6, its device opened in 16-bit stereo at 44,100 Hz
// with 1,024-frame buffers; the level's chunks are in that format already.

#include <SDL.h>
#include <SDL_mixer.h>

#include <stdexcept>
#include <string>

#include "scripted_player.h"

namespace {

// Plays the script's loop and cue on two fixed mixer channels, so that stopping or lowering one
// leaves the other alone. The chunks point into the sample vectors, which therefore have to
// outlive them.
class SdlMixerPlayer final : public scripted::ScriptedPlayer {
public:
    SdlMixerPlayer() {
        // SDL_mixer reports through SDL's own error string, so Mix_GetError also covers a failed
        // SDL_Init.
        if (SDL_Init(SDL_INIT_AUDIO) != 0 ||
            Mix_OpenAudioDevice(scripted::Rate, AUDIO_S16SYS, 2, scripted::DeviceFrames, nullptr, 0) != 0)
            throw std::runtime_error(std::string("SDL_mixer: ") + Mix_GetError());
        loop_ = Chunk(loopSamples_);
        cue_ = Chunk(cueSamples_);
    }
    ~SdlMixerPlayer() override {
        // Channel -1 halts them all, so that nothing is playing a chunk when it is freed; the
        // vectors go only after this body.
        Mix_HaltChannel(-1);
        Mix_FreeChunk(loop_);
        Mix_FreeChunk(cue_);
        Mix_CloseAudio();
        SDL_Quit();
    }

    void playLoop() override {
        // A channel keeps its volume between plays, so an earlier lowerVolume would otherwise
        // still hold.
        Mix_Volume(LoopChannel, MIX_MAX_VOLUME);
        // -1 repeats without end; the cue's 0 plays it once.
        Mix_PlayChannel(LoopChannel, loop_, -1);
    }
    void lowerVolume() override { Mix_Volume(LoopChannel, int(MIX_MAX_VOLUME * scripted::LoweredVolume)); }
    void stop() override { Mix_HaltChannel(LoopChannel); }
    void playCue() override { Mix_PlayChannel(CueChannel, cue_, 0); }
    bool cueSounding() override { return Mix_Playing(CueChannel) != 0; }
    void idle(std::chrono::milliseconds time) override { SDL_Delay(Uint32(time.count())); }

private:
    static constexpr int LoopChannel = 0;
    static constexpr int CueChannel = 1;

    static Mix_Chunk* Chunk(std::vector<int16_t>& samples) {
        // The samples are not copied, so the vector must not be resized afterwards. The length is
        // in bytes: 1,000 samples give 2,000.
        Mix_Chunk* chunk =
            Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(samples.data()), Uint32(samples.size() * sizeof samples[0]));
        if (!chunk) throw std::runtime_error(std::string("SDL_mixer: ") + Mix_GetError());
        return chunk;
    }

    std::vector<int16_t> loopSamples_ = scripted::LevelSamples(scripted::Rate / 2);
    std::vector<int16_t> cueSamples_ = scripted::LevelSamples(int(scripted::Rate * scripted::CueTime.count() / 1000));
    Mix_Chunk* loop_ = nullptr;
    Mix_Chunk* cue_ = nullptr;
};

}  // namespace

int main(int argc, char** argv) {
    return scripted::RunScript(argc, argv, [] { return std::make_unique<SdlMixerPlayer>(); });
}
