// Format conversion and wave loading beside SDL2's converter and loader.

#include <SDL.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "bench_support.h"
#include "temp_folder.h"
#include "wav_builder.h"
#include "conversion.h"
#include "platform/offline_audio.h"
#include "sonomerge/sonomerge.h"

namespace platform = sonomerge::platform;

namespace {

constexpr bench::PcmFormat Cd{2, 44100, 16};
constexpr bench::PcmFormat Small{1, 11025, 8};
constexpr bench::PcmFormat Wide{2, 44100, 8};

platform::WaveFormat WaveFormatOf(const bench::PcmFormat& format) {
    platform::WaveFormat wave;
    wave.channels = format.channels;
    wave.samplesPerSec = format.rate;
    wave.bitsPerSample = format.bits;
    wave.blockAlign = uint16_t(format.channels * format.bits / 8);
    wave.avgBytesPerSec = format.rate * wave.blockAlign;
    return wave;
}

SDL_AudioFormat SdlFormatOf(const bench::PcmFormat& format) { return format.bits == 16 ? AUDIO_S16LSB : AUDIO_U8; }

// Both sides start from a fresh copy of the samples, as a loader holds them after reading.
void Convert(benchmark::State& state, const bench::PcmFormat& from, const bench::PcmFormat& to) {
    const bench::Bytes samples = bench::SamplesOfOneSecond(from, 1);
    const platform::WaveFormat input = WaveFormatOf(from), output = WaveFormatOf(to);
    for (auto _ : state) {
        auto* buffer = static_cast<uint8_t*>(std::malloc(samples.size()));
        std::memcpy(buffer, samples.data(), samples.size());
        int32_t byteCount = int32_t(samples.size());
        buffer = sonomerge::ConvertWave(output, input, buffer, byteCount);
        benchmark::DoNotOptimize(buffer);
        std::free(buffer);
    }
    state.SetBytesProcessed(int64_t(state.iterations() * samples.size()));
}

void SdlConvert(benchmark::State& state, const bench::PcmFormat& from, const bench::PcmFormat& to) {
    const bench::Bytes samples = bench::SamplesOfOneSecond(from, 1);
    for (auto _ : state) {
        SDL_AudioCVT cvt;
        SDL_BuildAudioCVT(&cvt, SdlFormatOf(from), uint8_t(from.channels), int(from.rate), SdlFormatOf(to),
                          uint8_t(to.channels), int(to.rate));
        cvt.len = int(samples.size());
        cvt.buf = static_cast<uint8_t*>(std::malloc(size_t(cvt.len) * size_t(cvt.len_mult)));
        std::memcpy(cvt.buf, samples.data(), samples.size());
        if (SDL_ConvertAudio(&cvt) != 0) state.SkipWithError(SDL_GetError());
        benchmark::DoNotOptimize(cvt.buf[0]);
        std::free(cvt.buf);
    }
    state.SetBytesProcessed(int64_t(state.iterations() * samples.size()));
}

BENCHMARK_CAPTURE(Convert, cd_to_small, Cd, Small);
BENCHMARK_CAPTURE(SdlConvert, cd_to_small, Cd, Small);
BENCHMARK_CAPTURE(Convert, small_to_wide, Small, Wide);
BENCHMARK_CAPTURE(SdlConvert, small_to_wide, Small, Wide);

// A one-second CD-format file in a folder of its own, and a mixer session whose output is
// 8-bit mono 11,025 Hz on the offline device.
class WaveFileFixture {
public:
    WaveFileFixture() {
        folder_.write("SONOMERGE.INI", "[default]\nSamplesPerSec=11\n");
        setenv("XDG_CONFIG_HOME", folder_.path().c_str(), 1);
        path_ = folder_.write("cd.wav", testing_support::WavImage(Cd, bench::SamplesOfOneSecond(Cd, 2))).string();
    }

    const char* Path() const { return path_.c_str(); }

private:
    testing_support::TempFolder folder_;
    std::string path_;
};

void BM_SonomergeOpenWave(benchmark::State& state) {
    WaveFileFixture file;
    platform::offline::install();
    sonomerge::hMixSession session = sonomerge::SonomergeInit(nullptr);
    const sonomerge::SessionSettings settings = sonomerge::SonomergeGetSettings(session);
    if (settings.samplesPerSec != Small.rate || settings.channels != Small.channels)
        state.SkipWithError("the session's output is not 8-bit mono 11,025 Hz");
    for (auto _ : state) {
        sonomerge::MixWave* wave = sonomerge::SonomergeOpenWave(session, file.Path(), nullptr, sonomerge::OpenFromFile);
        benchmark::DoNotOptimize(wave->header.data);
        sonomerge::SonomergeFreeWave(session, wave);
    }
    sonomerge::SonomergeEndSession(session);
    platform::offline::uninstall();
}
BENCHMARK(BM_SonomergeOpenWave);

void BM_SdlLoadWavAndConvert(benchmark::State& state) {
    WaveFileFixture file;
    for (auto _ : state) {
        SDL_AudioSpec spec;
        uint8_t* samples = nullptr;
        uint32_t length = 0;
        if (!SDL_LoadWAV(file.Path(), &spec, &samples, &length)) {
            state.SkipWithError(SDL_GetError());
            break;
        }
        SDL_AudioCVT cvt;
        SDL_BuildAudioCVT(&cvt, spec.format, spec.channels, spec.freq, SdlFormatOf(Small), uint8_t(Small.channels),
                          int(Small.rate));
        cvt.len = int(length);
        cvt.buf = static_cast<uint8_t*>(std::malloc(size_t(cvt.len) * size_t(cvt.len_mult)));
        std::memcpy(cvt.buf, samples, length);
        SDL_FreeWAV(samples);
        if (SDL_ConvertAudio(&cvt) != 0) state.SkipWithError(SDL_GetError());
        benchmark::DoNotOptimize(cvt.buf[0]);
        std::free(cvt.buf);
    }
}
BENCHMARK(BM_SdlLoadWavAndConvert);

}  // namespace
