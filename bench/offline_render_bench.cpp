// Sixty seconds of eight looping plays rendered offline, 44,100 Hz stereo 8-bit: Mixer::render
// beside SDL_mixer, which has no offline path of its own and so mixes into SDL's disk driver
// with no delay and /dev/null as its file, in the same output format with the same waves.

#include <SDL.h>
#include <SDL_mixer.h>
#include <benchmark/benchmark.h>

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <vector>

#include "bench_support.h"
#include "sonomerge/mixer.h"
#include "tests/support/temp_folder.h"
#include "tests/support/wav_builder.h"

namespace {

constexpr int Plays = 8;
constexpr uint32_t Rate = 44100;
constexpr uint16_t Channels = 2;
constexpr size_t FrameBytes = Channels;
constexpr size_t Frames = size_t(Rate) * 60;
constexpr size_t PieceFrames = 4096;

// Eight noise waves of different lengths, from a third of a second to a second, each looped.
std::vector<bench::Bytes> WaveImages() {
    std::vector<bench::Bytes> images;
    for (int play = 0; play < Plays; ++play) {
        const size_t frames = Rate / 3 + size_t(play) * Rate / 12;
        images.push_back(testing_support::WavImage({.channels = Channels, .rate = Rate},
                                                   bench::NoiseBytes(frames * FrameBytes, uint32_t(play + 1))));
    }
    return images;
}

void ReportRendered(benchmark::State& state) {
    state.SetBytesProcessed(int64_t(state.iterations() * Frames * FrameBytes));
    state.counters["x_realtime"] = benchmark::Counter(double(state.iterations()) * 60, benchmark::Counter::kIsRate);
}

// A configuration folder of its own: no SONOMERGE.INI of the machine applies.
void BM_OfflineRender_Sonomerge(benchmark::State& state) {
    const testing_support::TempFolder config;
    setenv("XDG_CONFIG_HOME", config.path().c_str(), 1);
    const std::vector<bench::Bytes> images = WaveImages();
    std::vector<std::byte> piece(PieceFrames * FrameBytes);
    for (auto _ : state) {
        sonomerge::Mixer mixer({.stereo = true, .rate = Rate, .offline = true});
        std::vector<sonomerge::Wave> waves;
        for (const bench::Bytes& image : images) waves.push_back(mixer.load(std::as_bytes(std::span(image))));
        // Held back but the last, the eight are placed together.
        std::vector<sonomerge::Play> plays;
        for (int play = 0; play < Plays; ++play)
            plays.push_back(mixer.play(play, waves[size_t(play)],
                                       {.wait = play + 1 < Plays, .loops = sonomerge::PlayOptions::endless}));
        for (size_t done = 0; done < Frames; done += PieceFrames) {
            mixer.render(std::span(piece).first(std::min(PieceFrames, Frames - done) * FrameBytes));
            benchmark::DoNotOptimize(piece.data());
        }
        for (const sonomerge::Play& play : plays)
            if (!play.active()) state.SkipWithError("a play stopped before the end");
    }
    ReportRendered(state);
}
BENCHMARK(BM_OfflineRender_Sonomerge)->Unit(benchmark::kMillisecond)->UseRealTime();

// Counts what SDL_mixer has mixed once every play has started; wakes the benchmark at 60 s.
struct MixedBytes {
    std::atomic<bool> counting{false};
    size_t bytes = 0;
    std::mutex mutex;
    std::condition_variable reached;
    bool done = false;
};

void CountMixed(void* user, Uint8*, int length) {
    auto& mixed = *static_cast<MixedBytes*>(user);
    if (!mixed.counting) return;
    std::lock_guard lock(mixed.mutex);
    mixed.bytes += size_t(length);
    if (mixed.bytes >= Frames * FrameBytes && !mixed.done) {
        mixed.done = true;
        mixed.reached.notify_one();
    }
}

void BM_OfflineRender_SdlMixerDiskDriver(benchmark::State& state) {
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
    setenv("SDL_DISKAUDIODELAY", "0", 1);
    if (SDL_Init(SDL_INIT_AUDIO) != 0 ||
        Mix_OpenAudioDevice(int(Rate), AUDIO_U8, Channels, int(PieceFrames), nullptr, 0) != 0) {
        state.SkipWithError(SDL_GetError());
        return;
    }
    Mix_AllocateChannels(Plays);
    std::vector<Mix_Chunk*> chunks;
    for (const bench::Bytes& image : WaveImages())
        chunks.push_back(Mix_LoadWAV_RW(SDL_RWFromConstMem(image.data(), int(image.size())), 1));
    MixedBytes mixed;
    Mix_SetPostMix(&CountMixed, &mixed);
    for (auto _ : state) {
        {
            std::lock_guard lock(mixed.mutex);
            mixed.bytes = 0;
            mixed.done = false;
        }
        for (int play = 0; play < Plays; ++play) Mix_PlayChannel(play, chunks[size_t(play)], -1);
        mixed.counting = true;
        {
            std::unique_lock lock(mixed.mutex);
            mixed.reached.wait(lock, [&mixed] { return mixed.done; });
        }
        mixed.counting = false;
        Mix_HaltChannel(-1);
    }
    Mix_SetPostMix(nullptr, nullptr);
    for (Mix_Chunk* chunk : chunks) Mix_FreeChunk(chunk);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    ReportRendered(state);
}
BENCHMARK(BM_OfflineRender_SdlMixerDiskDriver)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
