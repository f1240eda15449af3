// The whole game process beside a bare Qt Widgets program, both headless: the time from start
// to the first paint of the window, and the CPU time and resident memory while it sits idle.
//
// "First paint" is seen from outside: Qt's own painting log, switched on through the
// environment, names the moment a window's content is first flushed to the screen.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <thread>

#include "child_process.h"
#include "sound_server.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr auto IdleTime = 10s;
constexpr auto SettleTime = 3s;
constexpr const char* FirstFlush = "qt.widgets.painting: Flushing";

// A folder of its own for each program: the game keeps its records beside itself, and a
// measured start must not change the records of the build.
class RunFolder {
public:
    explicit RunFolder(bool game) {
        folder_ = fs::temp_directory_path() / ("pomlette-bench-process-" + std::to_string(getpid()));
        fs::remove_all(folder_);
        fs::create_directories(folder_ / "runtime");
        fs::permissions(folder_ / "runtime", fs::perms::owner_all);
        if (game) {
            const fs::path original = POMLETTE_GAME_PROGRAM;
            program_ = folder_ / original.filename();
            fs::copy_file(original, program_);
            for (const char* data : {"dat", "cg"})
                fs::copy(original.parent_path() / data, folder_ / data, fs::copy_options::recursive);
        } else {
            program_ = POMLETTE_BARE_WINDOW_PROGRAM;
        }
    }
    ~RunFolder() { fs::remove_all(folder_); }

    // extra: variables of the run's own, over the headless ones.
    std::unique_ptr<bench::ChildProcess> Start(bool paintLog, const std::map<std::string, std::string>& extra = {}) const {
        std::map<std::string, std::string> environment = {
            {"QT_QPA_PLATFORM", "offscreen"},
            {"SDL_AUDIODRIVER", "dummy"},
            {"XDG_RUNTIME_DIR", (folder_ / "runtime").string()},
            {"XDG_CONFIG_HOME", folder_.string()},
            {"QT_LOGGING_RULES", paintLog ? "qt.widgets.painting=true" : "*.debug=false"},
        };
        for (const auto& [name, value] : extra) environment[name] = value;
        return std::make_unique<bench::ChildProcess>(program_, folder_, environment);
    }

private:
    fs::path folder_;
    fs::path program_;
};

void StartUpToFirstPaint(benchmark::State& state, bool game) {
    const RunFolder folder(game);
    for (auto _ : state) {
        auto process = folder.Start(true);
        const auto painted = process->WaitForLine(FirstFlush, 30s);
        if (!painted) {
            state.SkipWithError("no window was painted within 30 s");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(*painted - process->StartTime()).count());
        process->Stop();
    }
}

void IdleWindow(benchmark::State& state, bool game) {
    const RunFolder folder(game);
    for (auto _ : state) {
        auto process = folder.Start(false);
        std::this_thread::sleep_for(SettleTime);
        const uint64_t before = process->CpuNanoseconds();
        std::this_thread::sleep_for(IdleTime);
        const uint64_t after = process->CpuNanoseconds();
        state.counters["cpu_ms"] = double(after - before) / 1e6;
        state.counters["rss_mib"] = double(process->ResidentBytes()) / (1024.0 * 1024.0);
        state.SetIterationTime(std::chrono::duration<double>(IdleTime).count());
        process->Stop();
    }
}

// The idle run with the sound on a private PulseAudio server: the CPU time of the program and
// of the server together, for a stream that the game leaves open would cost the server too.
void IdleOnSoundServer(benchmark::State& state, bool game) {
    const RunFolder folder(game);
    sound_server::SoundServer server(sound_server::SpeakersAndHeadphones(), sound_server::DefaultSinkName);
    for (auto _ : state) {
        auto process = folder.Start(false, server.clientEnvironment());
        std::this_thread::sleep_for(SettleTime);
        const uint64_t before = process->CpuNanoseconds() + bench::CpuNanosecondsOf(server.pid());
        std::this_thread::sleep_for(IdleTime);
        const uint64_t after = process->CpuNanoseconds() + bench::CpuNanosecondsOf(server.pid());
        state.counters["cpu_ms"] = double(after - before) / 1e6;
        state.SetIterationTime(std::chrono::duration<double>(IdleTime).count());
        process->Stop();
    }
}

BENCHMARK_CAPTURE(StartUpToFirstPaint, game, true)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(StartUpToFirstPaint, bare_window, false)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(IdleWindow, game, true)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(IdleWindow, bare_window, false)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(IdleOnSoundServer, game, true)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(IdleOnSoundServer, bare_window, false)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
