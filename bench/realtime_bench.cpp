// A Mixer, SDL_mixer 2.6 and a plain SDL2 program that mixes in its own callback (the peer), side
// by side on a private PulseAudio and a private PipeWire: each engine's program makes the same
// calls at the same pace (scripted_player.h) while the default sink's monitor is recorded and
// timed (heard_timeline.h), and the recording is read against the times of the calls.
//
//   call to heard: a loop's play, its volume lowered to a quarter, its stop; from the call to
//     the first frame of a run of 32 that has moved a tenth of the way to the new level; the
//     median of ten, with their range.
//   owner stall: the owning thread busy for 300 ms while a loop sounds; the longest stretch
//     below half the loop's level from the stall to the stop, the longest of three.
//   dropouts: with one spinning thread per core, a 200 ms cue 60 times; a cue whose sounding
//     stretch holds more than 5 ms below half its level counts.
//
// An interrupt ends the run after the program playing, with the server stopped.

#include <benchmark/benchmark.h>
#include <signal.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench_support.h"
#include "heard_timeline.h"
#include "scripted_player.h"
#include "sound_server.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using namespace sound_server;
using namespace std::chrono_literals;

constexpr int RecordedRate = 48000;
constexpr int64_t Frames1ms = RecordedRate / 1000;
constexpr int Run = 32;  // frames past a threshold that make a change heard
constexpr int HalfLevel = scripted::Level / 2;

volatile sig_atomic_t interrupted = 0;

int64_t Now() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return int64_t(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

struct ServerSetup {
    const char* name;
    ServerKind kind;
    std::vector<NullSink> (*sinks)();
};
const ServerSetup Servers[] = {{"pulseaudio", ServerKind::PulseAudio, &SixteenBitSpeakersAndHeadphones},
                               {"pipewire", ServerKind::PipeWire, &DesktopSpeakersAndHeadphones}};

struct Engine {
    const char* name;
    const char* program;
};
const Engine Engines[] = {{"mixer", POMLETTE_MIXER_PLAYER},
                          {"sdl_mixer", POMLETTE_SDL_MIXER_PLAYER},
                          {"callback_peer", POMLETTE_CALLBACK_PLAYER}};

// One server at a time, kept from one benchmark to the next of the same kind.
const SoundServer& ServerFor(const ServerSetup& setup) {
    static std::unique_ptr<SoundServer> server;
    if (!server || server->kind() != setup.kind) {
        server.reset();
        server = std::make_unique<SoundServer>(setup.sinks(), DefaultSinkName, setup.kind);
    }
    return *server;
}

struct Recorded {
    std::vector<int> levels;  // the left channel's magnitudes at RecordedRate
    heard::Timeline timeline{RecordedRate};
    std::vector<std::pair<std::string, int64_t>> calls;  // the program's, with their times, in order
    bool failed = false;
};

// Runs the engine's program on the scenario while the default sink's monitor is recorded.
Recorded RecordScenario(const Engine& engine, const char* scenario, const SoundServer& server) {
    const testing_support::TempFolder scratch;
    Recorded recorded;
    MonitorRecording recording(server, NullSink{DefaultSinkName, "", "s16le", RecordedRate, 2});
    auto environment = server.clientEnvironment();
    environment["XDG_CONFIG_HOME"] = scratch.path().string();
    const fs::path calls = scratch.path() / "calls.txt";
    ChildProcess program(
        {engine.program, scenario},
        ChildOptions().withEnvironment(environment).withOutput(calls).withErrors(scratch.path() / "errors.txt"));
    const auto look = [&] { recorded.timeline.note(Now(), int64_t(fs::file_size(recording.file()) / 4)); };
    const int64_t limit = Now() + 120'000'000'000LL;
    while (!program.ended() && Now() < limit && !interrupted) {
        look();
        std::this_thread::sleep_for(1ms);
    }
    // What the sink played last arrives meanwhile.
    for (const int64_t end = Now() + 200'000'000; Now() < end; std::this_thread::sleep_for(1ms)) look();
    const ExitStatus status = program.stop(SIGKILL, 1s);
    recorded.levels = heard::LeftLevels(recording.stop());
    recorded.timeline.finish();
    recorded.failed = !status.exited || status.code != 0 || interrupted;
    if (recorded.failed) std::fprintf(stderr, "%s %s: %s\n", engine.name, scenario, program.output().c_str());
    std::ifstream lines(calls);
    for (std::string event; lines >> event;) {
        int64_t time = 0;
        lines >> time;
        recorded.calls.emplace_back(event, time);
    }
    return recorded;
}

// The times of the calls of one kind, in order.
std::vector<int64_t> CallsOf(const Recorded& recorded, const std::string& event) {
    std::vector<int64_t> times;
    for (const auto& [name, time] : recorded.calls)
        if (name == event) times.push_back(time);
    return times;
}

// The median level of the 20 ms of frames before the frame.
int LevelBefore(const std::vector<int>& levels, int64_t frame) {
    const int64_t from = std::max<int64_t>(0, frame - 20 * Frames1ms);
    const int64_t to = std::min<int64_t>(frame, int64_t(levels.size()));
    if (to <= from) return 0;
    std::vector<int> window(levels.begin() + from, levels.begin() + to);
    std::nth_element(window.begin(), window.begin() + window.size() / 2, window.end());
    return window[window.size() / 2];
}

// Milliseconds from each call of the event to its change heard: from the level before it to
// `toLevel` times the loop's full level (a play rises from silence).
std::vector<double> CallToHeard(const Recorded& recorded, const std::string& event, double toLevel) {
    std::vector<double> latencies;
    for (const int64_t call : CallsOf(recorded, event)) {
        const int64_t frame = recorded.timeline.frameAt(call);
        const int before = LevelBefore(recorded.levels, frame);
        const int after = int(toLevel * (event == "volume" ? before : scripted::Level));
        const int threshold = before + (after - before) / 10;
        const auto heard =
            heard::FirstRunPast(recorded.levels, frame, frame + RecordedRate, threshold, after > before, Run);
        if (heard) latencies.push_back(double(recorded.timeline.timeOf(*heard) - call) / 1e6);
    }
    return latencies;
}

void Summarise(benchmark::State& state, const std::string& name, std::vector<double> values, size_t expected) {
    if (values.size() < (expected + 1) / 2) {
        state.SkipWithError((name + ": most changes were not heard").c_str());
        return;
    }
    std::sort(values.begin(), values.end());
    state.counters[name] = values[values.size() / 2];
    state.counters[name + "_min"] = values.front();
    state.counters[name + "_max"] = values.back();
    state.counters[name + "_heard"] = double(values.size());
}

void Changes(benchmark::State& state, const Engine& engine, const ServerSetup& setup) {
    const SoundServer& server = ServerFor(setup);
    for (auto _ : state) {
        const Recorded recorded = RecordScenario(engine, "changes", server);
        if (recorded.failed) {
            state.SkipWithError("the program failed");
            return;
        }
        const size_t rounds = CallsOf(recorded, "play").size();
        Summarise(state, "play_ms", CallToHeard(recorded, "play", 1.0), rounds);
        Summarise(state, "volume_ms", CallToHeard(recorded, "volume", scripted::LoweredVolume), rounds);
        Summarise(state, "stop_ms", CallToHeard(recorded, "stop", 0.0), rounds);
    }
}

void Stall(benchmark::State& state, const Engine& engine, const ServerSetup& setup) {
    const SoundServer& server = ServerFor(setup);
    for (auto _ : state) {
        const Recorded recorded = RecordScenario(engine, "stall", server);
        if (recorded.failed) {
            state.SkipWithError("the program failed");
            return;
        }
        std::vector<double> gaps;
        const std::vector<int64_t> stalls = CallsOf(recorded, "stall");
        const std::vector<int64_t> stops = CallsOf(recorded, "stop");
        for (size_t k = 0; k < std::min(stalls.size(), stops.size()); ++k) {
            const int64_t from = recorded.timeline.frameAt(stalls[k]);
            const int64_t to = recorded.timeline.frameAt(stops[k]);
            gaps.push_back(double(heard::LongestQuiet(recorded.levels, from, to, HalfLevel)) / Frames1ms);
        }
        if (gaps.empty()) {
            state.SkipWithError("no stall was recorded");
            return;
        }
        state.counters["gap_ms"] = *std::max_element(gaps.begin(), gaps.end());
        state.counters["gap_ms_min"] = *std::min_element(gaps.begin(), gaps.end());
        state.counters["gap_ms_max"] = state.counters["gap_ms"];
    }
}

void Dropouts(benchmark::State& state, const Engine& engine, const ServerSetup& setup) {
    const SoundServer& server = ServerFor(setup);
    for (auto _ : state) {
        Recorded recorded;
        {
            const bench::BusyCores load;
            recorded = RecordScenario(engine, "dropouts", server);
        }
        if (recorded.failed) {
            state.SkipWithError("the program failed");
            return;
        }
        int dropouts = 0;
        int64_t longest = 0;
        const std::vector<int64_t> cues = CallsOf(recorded, "cue");
        for (size_t k = 0; k < cues.size(); ++k) {
            const int64_t from = recorded.timeline.frameAt(cues[k]);
            const int64_t to =
                k + 1 < cues.size() ? recorded.timeline.frameAt(cues[k + 1]) : int64_t(recorded.levels.size());
            const auto onset = heard::FirstRunPast(recorded.levels, from, to, HalfLevel, true, 1);
            int64_t end = to;
            while (onset && end > *onset && recorded.levels[size_t(end - 1)] < HalfLevel) --end;
            const int64_t quiet = onset ? heard::LongestQuiet(recorded.levels, *onset, end, HalfLevel) : to - from;
            longest = std::max(longest, quiet);
            if (quiet > 5 * Frames1ms) ++dropouts;
        }
        state.counters["dropouts"] = dropouts;
        state.counters["cues"] = double(cues.size());
        state.counters["longest_gap_ms"] = double(longest) / Frames1ms;
    }
}

// Every engine in every scenario, on one server after the other.
bool Register() {
    using Scenario = void (*)(benchmark::State&, const Engine&, const ServerSetup&);
    const std::pair<const char*, Scenario> scenarios[] = {
        {"Changes", Changes}, {"Stall", Stall}, {"Dropouts", Dropouts}};
    for (const ServerSetup& setup : Servers)
        for (const auto& [scenario, run] : scenarios)
            for (const Engine& engine : Engines)
                benchmark::RegisterBenchmark((std::string(scenario) + "/" + engine.name + "/" + setup.name).c_str(),
                                             [run, &engine, &setup](benchmark::State& state) {
                                                 if (interrupted)
                                                     state.SkipWithError("interrupted");
                                                 else
                                                     run(state, engine, setup);
                                             })
                    ->Iterations(1)
                    ->Unit(benchmark::kMillisecond);
    struct sigaction action {};
    action.sa_handler = [](int) { interrupted = 1; };
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    return true;
}
const bool registered = Register();

}  // namespace
