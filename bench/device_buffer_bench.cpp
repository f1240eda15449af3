// What one device buffer costs the mixer: 1,024 frames of 16-bit stereo at 44,100 Hz (23.2 ms).
// Made by an offline Mixer's render, with the plays retired and their completions called; and by
// the device's own entry, the session's MixCallback, called as a device's thread calls it, the
// owner's handling of the notices between two buffers not timed. Eight endless plays; or 32 plays
// on the eight channels, four queued on each, short enough that several end and the next ones
// start inside a buffer, each completion queueing its play again.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <functional>
#include <vector>

#include "bench_support.h"
#include "mix_kernel.h"
#include "mixer_state.h"
#include "sonomerge/mixer.h"
#include "tests/support/temp_folder.h"
#include "tests/support/wav_builder.h"

namespace {

constexpr uint32_t Rate = 44100;
constexpr size_t FrameBytes = 4;
constexpr size_t BufferFrames = 1024;
constexpr int Channels = 8;
constexpr int QueuedOnEach = 4;

// The set the mixer takes, for the table's rows.
const bool namedInstructions = [] {
    benchmark::AddCustomContext("mix_instructions", sonomerge::NameOf(sonomerge::WidestMixInstructions()));
    return true;
}();

class BufferSession {
public:
    // Waves of `frames` frames and more, a little longer on each channel.
    explicit BufferSession(size_t frames) {
        setenv("XDG_CONFIG_HOME", config_.path().c_str(), 1);
        for (int channel = 0; channel < Channels; ++channel) {
            const size_t length = frames + size_t(channel) * frames / 7;
            const bench::Bytes image =
                testing_support::WavImage({.channels = 2, .rate = Rate, .bits = 16},
                                          bench::NoiseBytes(length * FrameBytes, uint32_t(channel + 1)));
            waves_.push_back(mixer_.load(std::as_bytes(std::span(image))));
        }
    }

    sonomerge::Mixer& mixer() { return mixer_; }
    const sonomerge::Wave& wave(int channel) const { return waves_[size_t(channel)]; }
    void renderBuffer() {
        mixer_.render(buffer_);
        benchmark::DoNotOptimize(buffer_.data());
    }
    void mixCallback() {
        sonomerge::detail::MixerAccess::SessionOf(mixer_).MixCallback(reinterpret_cast<uint8_t*>(buffer_.data()),
                                                                      buffer_.size());
        benchmark::DoNotOptimize(buffer_.data());
    }

private:
    testing_support::TempFolder config_;  // no SONOMERGE.INI of the machine applies
    sonomerge::Mixer mixer_{{.stereo = true, .rate = Rate, .bits = 16, .offline = true}};
    std::vector<sonomerge::Wave> waves_;
    std::vector<std::byte> buffer_ = std::vector<std::byte>(BufferFrames * FrameBytes);
};

void ReportBuffers(benchmark::State& state) {
    state.SetItemsProcessed(int64_t(state.iterations()));
    state.counters["buffer_ms"] = double(BufferFrames) * 1000 / Rate;
}

// Eight endless plays, one on each channel.
void EightEndless(BufferSession& session, std::vector<sonomerge::Play>& plays) {
    for (int channel = 0; channel < Channels; ++channel)
        plays.push_back(
            session.mixer().play(channel, session.wave(channel), {.loops = sonomerge::PlayOptions::endless}));
}

// Four plays queued on each channel, each queued again when it ends.
void ThirtyTwoQueued(BufferSession& session, std::function<void(int)>& again, int64_t& ended) {
    again = [&](int channel) {
        ++ended;
        session.mixer().play(channel, session.wave(channel), {}, again);
    };
    for (int channel = 0; channel < Channels; ++channel)
        for (int queued = 0; queued < QueuedOnEach; ++queued)
            session.mixer().play(channel, session.wave(channel), {}, again);
}

void BM_MixerBuffer_EightEndless(benchmark::State& state) {
    BufferSession session(Rate / 3);
    std::vector<sonomerge::Play> plays;
    EightEndless(session, plays);
    session.renderBuffer();  // the first buffer is mixed once, as a device's opening does
    for (auto _ : state) session.renderBuffer();
    ReportBuffers(state);
}
BENCHMARK(BM_MixerBuffer_EightEndless);

// From 600 frames on: one or two plays end in each buffer on every channel.
constexpr size_t ShortPlay = 600;

void BM_MixerBuffer_ThirtyTwoQueued(benchmark::State& state) {
    BufferSession session(ShortPlay);
    std::function<void(int)> again;
    int64_t ended = 0;
    ThirtyTwoQueued(session, again, ended);
    session.renderBuffer();
    ended = 0;
    for (auto _ : state) session.renderBuffer();
    ReportBuffers(state);
    state.counters["ended_per_buffer"] = double(ended) / double(state.iterations());
}
BENCHMARK(BM_MixerBuffer_ThirtyTwoQueued);

void BM_MixCallback_EightEndless(benchmark::State& state) {
    BufferSession session(Rate / 3);
    std::vector<sonomerge::Play> plays;
    EightEndless(session, plays);
    session.mixCallback();
    for (auto _ : state) session.mixCallback();
    ReportBuffers(state);
}
BENCHMARK(BM_MixCallback_EightEndless);

void BM_MixCallback_ThirtyTwoQueued(benchmark::State& state) {
    BufferSession session(ShortPlay);
    std::function<void(int)> again;
    int64_t ended = 0;
    ThirtyTwoQueued(session, again, ended);
    session.mixCallback();
    session.mixer().pump();
    ended = 0;
    for (auto _ : state) {
        session.mixCallback();
        state.PauseTiming();
        session.mixer().pump();  // the owner's: the completions queue the plays again
        state.ResumeTiming();
    }
    ReportBuffers(state);
    state.counters["ended_per_buffer"] = double(ended) / double(state.iterations());
}
BENCHMARK(BM_MixCallback_ThirtyTwoQueued);

}  // namespace
