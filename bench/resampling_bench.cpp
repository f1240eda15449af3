// The loader's resampling: its time per second of output at ratios far apart, and over lengths
// far apart, which shows whether the time is linear in what is written.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>

#include "bench_support.h"
#include "source_conversion.h"

namespace platform = sonomerge::platform;

namespace {

// 8-bit mono into 8-bit mono at 48 kHz: the most frames the byte cap allows, so the dearest
// output a load can ask for.
constexpr uint32_t OutputRate = 48000;
const platform::WaveFormat Output{platform::WAVE_FORMAT_PCM, 1, OutputRate, OutputRate, 1, 8};

// Arguments: the wave's rate and the seconds it lasts.
void LoaderResampling(benchmark::State& state) {
    const uint32_t rate = uint32_t(state.range(0));
    const int64_t seconds = state.range(1);
    const bench::Bytes samples = bench::NoiseBytes(size_t(rate * seconds), 7);
    const sonomerge::SourceFormat source{sonomerge::SampleEncoding::Unsigned8, 1, rate};
    for (auto _ : state) {
        auto* buffer = static_cast<uint8_t*>(std::malloc(samples.size()));
        std::memcpy(buffer, samples.data(), samples.size());
        int32_t byteCount = int32_t(samples.size());
        buffer =
            sonomerge::ConvertSource(Output, source, {.moreEncodings = true, .exactRates = true}, buffer, byteCount);
        benchmark::DoNotOptimize(buffer);
        std::free(buffer);
    }
    // Seconds of time per second of output.
    state.counters["per_output_second"] = benchmark::Counter(
        double(seconds), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

BENCHMARK(LoaderResampling)
    ->ArgNames({"rate", "seconds"})
    ->ArgsProduct({{1000, 4000, 11025, 44100, 96000, 192000, 768000}, {2, 32}})
    ->Unit(benchmark::kMillisecond);

}  // namespace
