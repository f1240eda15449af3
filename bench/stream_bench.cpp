// Sixty seconds of music streamed from a FLAC and an Ogg Vorbis file, 44,100 Hz stereo 16-bit,
// rendered offline: Mixer::stream (decoding, resampling where the file's rate is not the
// output's, the ring and the mix) beside libsndfile decoding the same file alone, the floor
// under any streaming of it.

#include <benchmark/benchmark.h>
#include <sndfile.h>

#include <cstdlib>
#include <vector>

#include "sonomerge/mixer.h"
#include "tests/mixer/sound_file_writer.h"
#include "tests/support/temp_folder.h"

namespace {

constexpr uint32_t Rate = 44100;
constexpr size_t Seconds = 60;
constexpr size_t PieceFrames = 4096;

struct Music {
    const char* name;
    int format;
    int rate;
};
const Music Files[] = {{"flac", testing_support::FlacPcm16, 44100},
                       {"flac_48k_resampled", testing_support::FlacPcm16, 48000},
                       {"vorbis", testing_support::OggVorbis, 44100}};

// The file, once for the run; the folder goes with the process.
const std::filesystem::path& FileOf(const Music& music) {
    static const testing_support::TempFolder folder;
    static std::filesystem::path files[std::size(Files)];
    std::filesystem::path& file = files[&music - Files];
    if (file.empty()) {
        file = folder.path() / music.name;
        testing_support::WriteSoundFile(file, {music.format, 2, music.rate},
                                        testing_support::Tones(Seconds * size_t(music.rate), 2, music.rate));
    }
    return file;
}

void ReportRealTime(benchmark::State& state) {
    state.counters["x_realtime"] =
        benchmark::Counter(double(state.iterations()) * Seconds, benchmark::Counter::kIsRate);
}

void BM_Stream_Sonomerge(benchmark::State& state) {
    const Music& music = Files[state.range(0)];
    state.SetLabel(music.name);
    const std::filesystem::path& file = FileOf(music);
    const testing_support::TempFolder config;
    setenv("XDG_CONFIG_HOME", config.path().c_str(), 1);
    std::vector<std::byte> piece(PieceFrames * 4);
    for (auto _ : state) {
        sonomerge::Mixer mixer({.stereo = true, .rate = Rate, .bits = 16, .offline = true});
        bool ended = false;
        mixer.stream(file, {}, [&](const sonomerge::StreamEnd&) { ended = true; });
        while (!ended) {
            mixer.render(piece);
            benchmark::DoNotOptimize(piece.data());
        }
    }
    ReportRealTime(state);
}
BENCHMARK(BM_Stream_Sonomerge)->DenseRange(0, std::size(Files) - 1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Stream_LibsndfileDecodeAlone(benchmark::State& state) {
    const Music& music = Files[state.range(0)];
    state.SetLabel(music.name);
    const std::filesystem::path& file = FileOf(music);
    std::vector<double> samples(PieceFrames * 2);
    for (auto _ : state) {
        SF_INFO info{};
        SNDFILE* sound = sf_open(file.c_str(), SFM_READ, &info);
        while (sf_readf_double(sound, samples.data(), PieceFrames) > 0) benchmark::DoNotOptimize(samples.data());
        sf_close(sound);
    }
    ReportRealTime(state);
}
BENCHMARK(BM_Stream_LibsndfileDecodeAlone)
    ->DenseRange(0, std::size(Files) - 1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
