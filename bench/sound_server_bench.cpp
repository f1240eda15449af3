// Sound on a private PulseAudio server.
//
// Click to sound: under Xvfb, the time from xdotool's click on the title screen's start button
// to the first sounding byte at the default sink's monitor, for the game's click cue after
// idle (its device closed) and on an open device, against a minimal SDL2 program that keeps
// its device open and queues the same WAV file on a click. The median of ten starts each.
//
// Dropouts: while every core is busy, the same cue streamed 20 times by the mixer
// (sonomerge-play) and by pacat from the rendered bytes; a capture of the sink's monitor that
// differs from sonomerge-render's output for the cue counts as a dropout.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <limits>
#include <map>
#include <optional>
#include <sstream>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "heard_sound.h"
#include "sound_server.h"
#include "virtual_display.h"

namespace {

namespace fs = std::filesystem;
using namespace sound_server;
using bench::VirtualDisplay;

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr int Plays = 20;
constexpr int Clicks = 10;
const fs::path Cue = fs::path(POMLETTE_DAT_FOLDER) / "2.wav";
const fs::path ClickCue = fs::path(POMLETTE_DAT_FOLDER) / "1.wav";
constexpr int StartButtonX = 241;  // the start button's middle in the main window
constexpr int StartButtonY = 138;

// One spinning thread per core for as long as it lives.
class BusyCores {
public:
    BusyCores() {
        for (unsigned i = 0; i < std::max(1u, std::thread::hardware_concurrency()); ++i)
            threads_.emplace_back([this] {
                while (!stop_.load(std::memory_order_relaxed)) {}
            });
    }
    ~BusyCores() {
        stop_ = true;
        for (std::thread& thread : threads_) thread.join();
    }

private:
    std::atomic<bool> stop_{false};
    std::vector<std::thread> threads_;
};

int RunToEnd(const std::vector<std::string>& argv, const SoundServer& server) {
    return WaitForExit(Spawn(argv, server.clientEnvironment(), "/dev/null", "/dev/null"));
}

enum class Clicked { GameAfterIdle, GameOnOpenDevice, SdlPeer };

// The game in a folder of its own (it keeps its records beside itself) or the peer.
pid_t StartClickProgram(Clicked program, const fs::path& folder, const VirtualDisplay& display,
                        const SoundServer& server) {
    auto environment = server.clientEnvironment();
    environment["DISPLAY"] = display.name();
    environment["QT_QPA_PLATFORM"] = "xcb";
    environment["XDG_CONFIG_HOME"] = folder.string();
    environment["XDG_RUNTIME_DIR"] = (folder / "runtime").string();
    if (program == Clicked::SdlPeer)
        return Spawn({POMLETTE_CLICK_PEER, ClickCue.string()}, environment, "/dev/null", "/dev/null");
    return Spawn({(folder / "pomlette").string()}, environment, "/dev/null", "/dev/null");
}

// Seconds from the click to the first byte that is not silence at the sink; nothing if the
// click was not heard within two seconds.
std::optional<double> ClickToSound(Clicked program, const fs::path& folder, const VirtualDisplay& display,
                                   const SoundServer& server) {
    // Recording from the start, so that the click waits for nothing.
    MonitorRecording recording(server, server.sinks().back());
    std::ifstream captured(recording.file(), std::ios::binary);
    const pid_t pid = StartClickProgram(program, folder, display, server);
    std::string window;
    const std::string name = program == Clicked::SdlPeer ? "sdl_click_peer" : "ポムレット";
    display.Run({"xdotool", "search", "--sync", "--onlyvisible", "--pid", std::to_string(pid), "--name", name},
                &window);
    window = window.substr(0, window.find('\n'));
    std::string geometry;
    display.Run({"xdotool", "getwindowgeometry", "--shell", window}, &geometry);
    std::map<std::string, int> field;
    std::istringstream lines(geometry);
    for (std::string line; std::getline(lines, line);)
        if (const size_t equals = line.find('='); equals != std::string::npos)
            field[line.substr(0, equals)] = std::atoi(line.c_str() + equals + 1);
    display.Run({"xdotool", "mousemove", "--sync", std::to_string(field["X"] + StartButtonX),
                 std::to_string(field["Y"] + StartButtonY)});
    if (program == Clicked::GameAfterIdle) {
        // The device the mixer opened at start-up closes after a second without sound.
        WaitFor([&] { return server.sinkInputs().empty(); }, 10s);
        std::this_thread::sleep_for(500ms);
    }
    captured.ignore(std::numeric_limits<std::streamsize>::max());
    captured.clear();
    const Clock::time_point clicked = Clock::now();
    display.Run({"xdotool", "click", "1"});
    std::optional<double> latency;
    while (!latency && Clock::now() - clicked < 2s) {
        for (int byte; (byte = captured.get()) != EOF;) {
            if (byte != 128) {
                latency = std::chrono::duration<double>(Clock::now() - clicked).count();
                break;
            }
        }
        captured.clear();
        std::this_thread::sleep_for(1ms);
    }
    StopProcess(pid, SIGTERM);
    return latency;
}

void ClickLatency(benchmark::State& state, Clicked program) {
    const fs::path folder = fs::temp_directory_path() / ("pomlette-bench-click-" + std::to_string(getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder / "runtime");
    fs::permissions(folder / "runtime", fs::perms::owner_all);
    const fs::path game = POMLETTE_GAME_PROGRAM;
    fs::copy_file(game, folder / "pomlette");
    for (const char* data : {"dat", "cg"})
        fs::copy(game.parent_path() / data, folder / data, fs::copy_options::recursive);
    SoundServer server(SpeakersAndHeadphones(), DefaultSinkName);
    const VirtualDisplay display;
    for (auto _ : state) {
        std::vector<double> latencies;
        for (int click = 0; click < Clicks; ++click) {
            if (const auto latency = ClickToSound(program, folder, display, server)) latencies.push_back(*latency);
        }
        if (latencies.size() < Clicks / 2) {
            state.SkipWithError("most clicks were not heard");
            break;
        }
        std::sort(latencies.begin(), latencies.end());
        state.SetIterationTime(latencies[latencies.size() / 2]);
        state.counters["heard"] = static_cast<double>(latencies.size());
    }
    fs::remove_all(folder);
}

BENCHMARK_CAPTURE(ClickLatency, game_after_idle, Clicked::GameAfterIdle)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ClickLatency, game_on_open_device, Clicked::GameOnOpenDevice)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ClickLatency, sdl_peer, Clicked::SdlPeer)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

void Dropouts(benchmark::State& state, bool mixer) {
    setenv("POMLETTE_BIN_DIR", POMLETTE_BIN_DIR, 1);
    SoundServer server(SpeakersAndHeadphones(), DefaultSinkName);
    const NullSink& headphones = server.sinks().back();
    const std::vector<uint8_t> rendered = RenderedSound(Cue, server.folder());
    const fs::path raw = server.folder() / "cue.raw";
    std::ofstream(raw, std::ios::binary)
        .write(reinterpret_cast<const char*>(rendered.data()), static_cast<std::streamsize>(rendered.size()));
    const std::vector<std::string> player =
        mixer ? std::vector<std::string>{POMLETTE_BIN_DIR "/sonomerge-play", Cue.string()}
              : std::vector<std::string>{"pacat",        "--raw",        "--format=u8",
                                         "--rate=11025", "--channels=1", "--device=" + headphones.name,
                                         raw.string()};
    for (auto _ : state) {
        const BusyCores load;
        int dropouts = 0;
        for (int play = 0; play < Plays; ++play) {
            MonitorRecording recording(server, headphones);
            if (RunToEnd(player, server) != 0) {
                state.SkipWithError("the player failed");
                return;
            }
            if (!MissingAtStart(recording.stop(), rendered)) ++dropouts;
        }
        state.counters["dropouts"] = dropouts;
    }
}

BENCHMARK_CAPTURE(Dropouts, sonomerge_play, true)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Dropouts, pacat, false)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
