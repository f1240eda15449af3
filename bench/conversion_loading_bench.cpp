// Format conversion and wave loading beside SDL2's converter and loader, and a Mixer's
// resampling beside SDL2's audio stream.

#include <SDL.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>

#include "bench_support.h"
#include "tests/support/temp_folder.h"
#include "tests/support/wav_builder.h"
#include "conversion.h"
#include "platform/offline_audio.h"
#include "sample_coding.h"
#include "sonomerge/sonomerge.h"
#include "tests/support/sound_level.h"
#include "source_conversion.h"
#include "tests/support/test_signals.h"

namespace platform = sonomerge::platform;

namespace {

// Channels, rate and bits. One second takes 176,400 bytes in Cd, 11,025 in Small and 88,200 in
// Wide.
constexpr bench::PcmFormat Cd{2, 44100, 16};
constexpr bench::PcmFormat Small{1, 11025, 8};
constexpr bench::PcmFormat Wide{2, 44100, 8};

platform::WaveFormat WaveFormatOf(const bench::PcmFormat& format) {
    platform::WaveFormat wave;
    wave.channels = format.channels;
    wave.samplesPerSec = format.rate;
    wave.bitsPerSample = format.bits;
    // Bytes in one frame, 4 for Cd. The byte rate below is derived from it, so it has to be set
    // first.
    wave.blockAlign = uint16_t(format.channels * format.bits / 8);
    wave.avgBytesPerSec = format.rate * wave.blockAlign;
    return wave;
}

// Eight-bit wave samples are unsigned, 16-bit ones signed and little-endian. Any width other than
// 16 is taken as 8 here.
SDL_AudioFormat SdlFormatOf(const bench::PcmFormat& format) { return format.bits == 16 ? AUDIO_S16LSB : AUDIO_U8; }

// Both sides start from a fresh copy of the samples, as a loader holds them after reading.
void Convert(benchmark::State& state, const bench::PcmFormat& from, const bench::PcmFormat& to) {
    const bench::Bytes samples = bench::SamplesOfOneSecond(from, 1);
    const platform::WaveFormat input = WaveFormatOf(from), output = WaveFormatOf(to);
    for (auto _ : state) {
        auto* buffer = static_cast<uint8_t*>(std::malloc(samples.size()));
        std::memcpy(buffer, samples.data(), samples.size());
        int32_t byteCount = int32_t(samples.size());
        // The target format comes before the source format. The pointer returned takes the place
        // of the one passed in, and it is the one to free.
        buffer = sonomerge::ConvertWave(output, input, buffer, byteCount);
        benchmark::DoNotOptimize(buffer);
        std::free(buffer);
    }
    // Counts the bytes that go in, not those that come out, so this row and SDL's for the same
    // pair of formats have comparable rates.
    state.SetBytesProcessed(int64_t(state.iterations() * samples.size()));
}

void SdlConvert(benchmark::State& state, const bench::PcmFormat& from, const bench::PcmFormat& to) {
    const bench::Bytes samples = bench::SamplesOfOneSecond(from, 1);
    for (auto _ : state) {
        SDL_AudioCVT cvt;
        // Planning the conversion is timed along with it, since ConvertWave too is handed both
        // formats on every call.
        SDL_BuildAudioCVT(&cvt, SdlFormatOf(from), uint8_t(from.channels), int(from.rate), SdlFormatOf(to),
                          uint8_t(to.channels), int(to.rate));
        cvt.len = int(samples.size());
        // SDL converts in place and may need more room than the input on the way, so the buffer is
        // len_mult times as long. The conversion overwrites the samples, hence a new copy for
        // every iteration.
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
    // Construct this before the session is opened: the settings file and the variable that leads
    // to it have to be in place when SonomergeInit runs.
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
    // The offline device goes in before the session opens and comes out only after the session has
    // ended.
    platform::offline::install();
    sonomerge::hMixSession session = sonomerge::SonomergeInit(nullptr);
    const sonomerge::SessionSettings settings = sonomerge::SonomergeGetSettings(session);
    // Had the settings file not taken effect, the row would time a conversion other than the one
    // SDL's row makes. Skipping before the loop means that no iteration runs.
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

// Does with SDL what opening a wave in the session does: reads the file anew each time, then
// converts it to the session's output format, 8-bit mono at 11,025 Hz.
void BM_SdlLoadWavAndConvert(benchmark::State& state) {
    WaveFileFixture file;
    for (auto _ : state) {
        SDL_AudioSpec spec;
        uint8_t* samples = nullptr;
        uint32_t length = 0;
        if (!SDL_LoadWAV(file.Path(), &spec, &samples, &length)) {
            state.SkipWithError(SDL_GetError());
            // A range-based benchmark loop does not end by itself after an error, and there would
            // be no samples to copy below.
            break;
        }
        SDL_AudioCVT cvt;
        SDL_BuildAudioCVT(&cvt, spec.format, spec.channels, spec.freq, SdlFormatOf(Small), uint8_t(Small.channels),
                          int(Small.rate));
        cvt.len = int(length);
        // SDL_LoadWAV's own buffer is only as long as the samples, so they move to one with the
        // room that the conversion needs.
        cvt.buf = static_cast<uint8_t*>(std::malloc(size_t(cvt.len) * size_t(cvt.len_mult)));
        std::memcpy(cvt.buf, samples, length);
        SDL_FreeWAV(samples);
        if (SDL_ConvertAudio(&cvt) != 0) state.SkipWithError(SDL_GetError());
        benchmark::DoNotOptimize(cvt.buf[0]);
        std::free(cvt.buf);
    }
}
BENCHMARK(BM_SdlLoadWavAndConvert);

// Resampling: 1 s of 16-bit stereo at 48 kHz into 16-bit stereo at another rate, from a fresh
// heap copy as the loader holds it. Each row also reports how far down the sound folded back
// from above the output's Nyquist frequency comes out (alias_db, from a sweep across that band,
// against a sweep within it).
constexpr bench::PcmFormat Studio{2, 48000, 16};
using Resampler = std::function<bench::Bytes(const bench::Bytes& samples, uint32_t rate)>;

// Each level is quantised once and written twice, so left and right are identical and a mean over
// all the values describes either channel.
bench::Bytes StereoSweep(double from, double to) {
    bench::Bytes bytes;
    for (const float level : testing_support::Sweep(Studio.rate, 1.0, 0.5, from, to)) {
        const int16_t sample = sonomerge::QuantiseSigned16(level);
        for (int channel = 0; channel < 2; ++channel) testing_support::Append16(bytes, uint16_t(sample));
    }
    return bytes;
}

double FoldedBackDb(const Resampler& resample, uint32_t rate) {
    const double within =
        testing_support::MeanSquare(testing_support::SamplesOfS16(resample(StereoSweep(20, rate * 0.4), rate)));
    const double folded = testing_support::MeanSquare(
        testing_support::SamplesOfS16(resample(StereoSweep(rate / 2.0, Studio.rate / 2.0), rate)));
    return 10 * std::log10(folded / within);
}

void Resample(benchmark::State& state, const Resampler& resample) {
    const uint32_t rate = uint32_t(state.range(0));
    const bench::Bytes samples = bench::SamplesOfOneSecond(Studio, 3);
    for (auto _ : state) benchmark::DoNotOptimize(resample(samples, rate).data());
    state.SetBytesProcessed(int64_t(state.iterations() * samples.size()));
    // Worked out after the loop, so its two extra resamplings are not in the time reported.
    state.counters["alias_db"] = FoldedBackDb(resample, rate);
}

Resampler Ours(sonomerge::ResamplingQuality quality) {
    // The quality is captured by value, because the function returned is called long after Ours
    // has ended.
    return [quality](const bench::Bytes& samples, uint32_t rate) {
        const sonomerge::SourceFormat source{sonomerge::SampleEncoding::Signed16, Studio.channels, Studio.rate};
        auto* buffer = static_cast<uint8_t*>(std::malloc(samples.size()));
        std::memcpy(buffer, samples.data(), samples.size());
        int32_t byteCount = int32_t(samples.size());
        buffer = sonomerge::ConvertSource(WaveFormatOf({2, rate, 16}), source, {.exactRates = true}, buffer, byteCount,
                                          quality);
        // byteCount now holds the size of the converted sound. Copying it out costs time, but
        // SdlStream also fills a vector of its own, so both kinds of row pay for one.
        bench::Bytes converted(buffer, buffer + byteCount);
        std::free(buffer);
        return converted;
    };
}

bench::Bytes SdlStream(const bench::Bytes& samples, uint32_t rate) {
    SDL_AudioStream* stream = SDL_NewAudioStream(AUDIO_S16LSB, 2, int(Studio.rate), AUDIO_S16LSB, 2, int(rate));
    SDL_AudioStreamPut(stream, samples.data(), int(samples.size()));
    // The stream holds back its last input while it waits for more. Without the flush, the end of
    // the second would be missing from what is available.
    SDL_AudioStreamFlush(stream);
    bench::Bytes converted(size_t(SDL_AudioStreamAvailable(stream)));
    // Cuts the vector to the bytes actually handed over.
    converted.resize(size_t(SDL_AudioStreamGet(stream, converted.data(), int(converted.size()))));
    SDL_FreeAudioStream(stream);
    return converted;
}

// From 48,000 Hz, the first rate is a slight reduction with only 22,050 to 24,000 Hz to suppress;
// the second is a reduction of more than four times, with most of the band to suppress.
BENCHMARK_CAPTURE(Resample, high, Ours(sonomerge::ResamplingQuality::High))->Arg(44100)->Arg(11025);
BENCHMARK_CAPTURE(Resample, very_high, Ours(sonomerge::ResamplingQuality::VeryHigh))->Arg(44100)->Arg(11025);
BENCHMARK_CAPTURE(Resample, medium, Ours(sonomerge::ResamplingQuality::Medium))->Arg(44100)->Arg(11025);
// SDL's audio stream with the resampling mode given (SDL_HINT_AUDIO_RESAMPLING_MODE): "default"
// is SDL's own resampler, what a program gets unless it asks; "medium" has SDL load
// libsamplerate and run its sinc medium converter, the loader's before libsoxr. SDL reads the
// hint as its audio starts.
void ResampleInSdl(benchmark::State& state, const char* mode) {
    SDL_SetHint(SDL_HINT_AUDIO_RESAMPLING_MODE, mode);
    // The dummy driver needs no sound hardware; the stream is used without opening a device.
    if (SDL_AudioInit("dummy") != 0) state.SkipWithError(SDL_GetError());
    Resample(state, SdlStream);
    // Shutting the audio down lets the next row's start read its own hint.
    SDL_AudioQuit();
}

BENCHMARK_CAPTURE(ResampleInSdl, sdl_stream, "default")->Arg(44100)->Arg(11025);
BENCHMARK_CAPTURE(ResampleInSdl, sdl_stream_libsamplerate_medium, "medium")->Arg(44100)->Arg(11025);

}  // namespace
