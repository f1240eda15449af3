// The loader's resampling: its time per second of output at ratios far apart, and over lengths
// far apart, which shows whether the time is linear in what is written. Beside it, the two
// libraries it could use, libsoxr and libsamplerate, each on the same floats: time, and how
// flat the band, how deep the stopband and how clean a sine comes out.

#include <benchmark/benchmark.h>
#include <samplerate.h>
#include <soxr.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <numbers>
#include <vector>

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
        buffer = sonomerge::ConvertSource(Output, source, {.exactRates = true}, buffer, byteCount);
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

// Floats, channels interleaved, at inputRate into outputRate, streamed in pieces of 4,096
// frames as the loader streams them; frames x ratio come out, rounded.
using Floats = std::vector<float>;
using Converter = std::function<Floats(const Floats& input, int channels, double inputRate, double outputRate)>;
constexpr long Piece = 4096;

long OutputFrames(const Floats& input, int channels, double inputRate, double outputRate) {
    return std::lround(double(input.size() / size_t(channels)) * outputRate / inputRate);
}

Converter Samplerate(int converter) {
    return [converter](const Floats& input, int channels, double inputRate, double outputRate) {
        int error = 0;
        SRC_STATE* state = src_new(converter, channels, &error);
        const long frames = long(input.size()) / channels,
                   outputFrames = OutputFrames(input, channels, inputRate, outputRate);
        Floats output(size_t(outputFrames * channels));
        long read = 0, written = 0;
        while (written < outputFrames) {
            SRC_DATA data{};
            data.data_in = input.data() + read * channels;
            data.input_frames = std::min(Piece, frames - read);
            data.data_out = output.data() + written * channels;
            data.output_frames = std::min(Piece, outputFrames - written);
            data.src_ratio = outputRate / inputRate;
            data.end_of_input = read + data.input_frames == frames;
            if (src_process(state, &data) != 0) break;
            read += data.input_frames_used;
            written += data.output_frames_gen;
            if (data.input_frames_used == 0 && data.output_frames_gen == 0) break;
        }
        src_delete(state);
        return output;
    };
}

Converter Soxr(unsigned long recipe) {
    return [recipe](const Floats& input, int channels, double inputRate, double outputRate) {
        const soxr_quality_spec_t quality = soxr_quality_spec(recipe, 0);
        soxr_t state = soxr_create(inputRate, outputRate, unsigned(channels), nullptr, nullptr, &quality, nullptr);
        const long frames = long(input.size()) / channels,
                   outputFrames = OutputFrames(input, channels, inputRate, outputRate);
        Floats output(size_t(outputFrames * channels));
        long read = 0, written = 0;
        while (written < outputFrames) {
            const long count = std::min(Piece, frames - read);
            size_t taken = 0, made = 0;
            if (soxr_process(state, count > 0 ? input.data() + read * channels : nullptr, size_t(count), &taken,
                             output.data() + written * channels, size_t(std::min(Piece, outputFrames - written)),
                             &made))
                break;
            read += long(taken);
            written += long(made);
            if (count == 0 && made == 0) break;
        }
        soxr_delete(state);
        return output;
    };
}

Floats Sine(double rate, double frequency) {
    Floats levels(size_t(rate / 4));  // a quarter of a second, at half scale
    for (size_t i = 0; i < levels.size(); ++i)
        levels[i] = float(0.5 * std::sin(2 * std::numbers::pi * frequency * double(i) / rate));
    return levels;
}

double Db(double ratio) { return 20 * std::log10(std::max(ratio, 1e-15)); }

// The sine of frequency that best fits the middle three fifths of the levels (the filter's
// edges left out): its peak, and what is left beside it (root mean square).
struct Fit {
    double peak;
    double residual;
};
Fit FitSine(const Floats& levels, double rate, double frequency) {
    const size_t from = levels.size() / 5, to = levels.size() - from;
    const auto wave = [&](size_t i, bool cosine) {
        const double phase = 2 * std::numbers::pi * frequency * double(i) / rate;
        return cosine ? std::cos(phase) : std::sin(phase);
    };
    double ss = 0, cc = 0, sc = 0, ys = 0, yc = 0;
    for (size_t i = from; i < to; ++i) {
        const double s = wave(i, false), c = wave(i, true);
        ss += s * s, cc += c * c, sc += s * c, ys += levels[i] * s, yc += levels[i] * c;
    }
    const double det = ss * cc - sc * sc, a = (ys * cc - yc * sc) / det, b = (yc * ss - ys * sc) / det;
    double left = 0;
    for (size_t i = from; i < to; ++i) left += std::pow(levels[i] - a * wave(i, false) - b * wave(i, true), 2);
    return {std::hypot(a, b), std::sqrt(left / double(to - from))};
}

// Measured on mono sines of half scale: the band to 0.9 of the lower Nyquist frequency (the
// largest deviation, in dB), the gain at 0.95 of it (where the band ends), the loudest
// leftover beside a sine within the band (images, aliases, noise: dB under the sine), and, when
// the rate is lowered, the loudest output of a sine between 1.01 of the output's Nyquist
// frequency and 0.98 of the input's (dB under the sine).
void MeasureQuality(benchmark::State& state, const Converter& convert, double inputRate, double outputRate) {
    const double nyquist = std::min(inputRate, outputRate) / 2, sineRms = 0.5 / std::sqrt(2.0);
    double band = 0, leftover = -300;
    constexpr int Steps = 30;
    for (int step = 1; step <= Steps; ++step) {
        const double frequency = nyquist * 0.9 * step / Steps;
        const Fit fit = FitSine(convert(Sine(inputRate, frequency), 1, inputRate, outputRate), outputRate, frequency);
        band = std::max(band, std::abs(Db(fit.peak / 0.5)));
        leftover = std::max(leftover, Db(fit.residual / sineRms));
    }
    const double edge = nyquist * 0.95;
    state.counters["band_db"] = band;
    state.counters["edge_db"] =
        Db(FitSine(convert(Sine(inputRate, edge), 1, inputRate, outputRate), outputRate, edge).peak / 0.5);
    state.counters["leftover_db"] = leftover;
    if (inputRate <= outputRate) return;
    double stopband = -300;
    for (int step = 0; step <= Steps; ++step) {
        const double low = outputRate / 2 * 1.01, high = inputRate / 2 * 0.98;
        const Floats out = convert(Sine(inputRate, low + (high - low) * step / Steps), 1, inputRate, outputRate);
        const size_t from = out.size() / 5, to = out.size() - from;
        double sum = 0;
        for (size_t i = from; i < to; ++i) sum += double(out[i]) * out[i];
        stopband = std::max(stopband, Db(std::sqrt(sum / double(to - from)) / sineRms));
    }
    state.counters["stopband_db"] = stopband;
}

// One second of stereo noise at the first argument's rate into the second's.
void Library(benchmark::State& state, const Converter& convert) {
    const double inputRate = double(state.range(0)), outputRate = double(state.range(1));
    const bench::Bytes noise = bench::NoiseBytes(size_t(inputRate) * 2, 3);
    Floats input(noise.size());
    std::transform(noise.begin(), noise.end(), input.begin(), [](uint8_t byte) { return (byte - 128) / 256.0f; });
    for (auto _ : state) benchmark::DoNotOptimize(convert(input, 2, inputRate, outputRate).data());
    MeasureQuality(state, convert, inputRate, outputRate);
}

void EveryRatePair(benchmark::internal::Benchmark* benchmark) {
    benchmark->ArgNames({"in", "out"})->Unit(benchmark::kMillisecond);
    for (const auto& [input, output] : {std::pair{48000, 44100}, {44100, 48000}, {48000, 11025}, {11025, 48000}})
        benchmark->Args({input, output});
}

// The loader's is soxr_high.
BENCHMARK_CAPTURE(Library, soxr_high, Soxr(SOXR_HQ))->Apply(EveryRatePair);
BENCHMARK_CAPTURE(Library, soxr_very_high, Soxr(SOXR_VHQ))->Apply(EveryRatePair);
BENCHMARK_CAPTURE(Library, soxr_medium, Soxr(SOXR_MQ))->Apply(EveryRatePair);
BENCHMARK_CAPTURE(Library, samplerate_sinc_medium, Samplerate(SRC_SINC_MEDIUM_QUALITY))->Apply(EveryRatePair);
BENCHMARK_CAPTURE(Library, samplerate_sinc_best, Samplerate(SRC_SINC_BEST_QUALITY))->Apply(EveryRatePair);

}  // namespace
