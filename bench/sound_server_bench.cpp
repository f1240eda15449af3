// Sound on a private sound server: PulseAudio with 16-bit stereo 48 kHz sinks, and PipeWire with
// its PulseAudio layer and float32 stereo 48 kHz sinks, as Debian 12's desktops run it. The
// default sink's monitor is read while it grows, from before anything is done.
//
// Click to sound: on the X display it is given (bench.sh gives it a private Xvfb), the time from starting xdotool's
// click (or key press) to the first sounding frame at the monitor, for the game's click cue after idle (no stream at
// the server) and on an open stream, against minimal SDL2 programs that keep their device open and queue the same WAV
// file on a click. The median of ten starts each.
//
// Exit after heard: sonomerge-play of a short cue, from the last sounding frame at the monitor
// to the program's end.
//
// Request to sound: a Mixer in this process plays a cue, from the call to the first sounding
// frame at the monitor, with the Mixer's defaults and with the classic session's (three blocks
// of 2,048 bytes, the play placed after the blocks already written), after idle and while a
// silent endless play keeps the stream open with blocks written ahead. The median of ten.
//
// Dropouts: while every core is busy, the same cue played 60 times by the mixer
// (sonomerge-play), by the SDL2 peers and by pacat with a 23 ms latency; a play whose sounding
// stretch at the monitor is broken by silence counts as a dropout.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <limits>
#include <map>
#include <optional>
#include <sstream>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "bench_support.h"
#include "heard_sound.h"
#include "sonomerge/mixer.h"
#include "sound_server.h"
#include "tests/support/wav_builder.h"
#include "tests/support/temp_folder.h"
#include "tests/support/whole_files.h"

namespace {

namespace fs = std::filesystem;
using namespace sound_server;

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr int Plays = 60;
constexpr int Clicks = 10;
const fs::path Cue = fs::path(POMLETTE_DAT_FOLDER) / "2.wav";
const fs::path ClickCue = fs::path(POMLETTE_DAT_FOLDER) / "1.wav";
const fs::path ShortCue = fs::path(POMLETTE_DAT_FOLDER) / "pi.wav";
constexpr int StartButtonX = 241;  // the start button's middle in the main window
constexpr int StartButtonY = 138;
constexpr int CreditsButtonX = 240;  // the credits button's: its cue, a box, and the cue again
constexpr int CreditsButtonY = 206;

// What the monitor is read in: a sounding frame holds a sample of at least one 8-bit step.
constexpr int RecordedRate = 48000;
constexpr int Audible = 256;

struct ServerSetup {
    ServerKind kind;
    std::vector<NullSink> (*sinks)();
};
const ServerSetup OnPulseAudio{ServerKind::PulseAudio, &SixteenBitSpeakersAndHeadphones};
const ServerSetup OnPipeWire{ServerKind::PipeWire, &DesktopSpeakersAndHeadphones};

SoundServer StartServer(const ServerSetup& setup) { return SoundServer(setup.sinks(), DefaultSinkName, setup.kind); }

// The default sink's monitor, in 16-bit stereo whatever the sink's own format.
MonitorRecording RecordDefaultSink(const SoundServer& server) {
    return MonitorRecording(server, NullSink{DefaultSinkName, "", "s16le", RecordedRate, 2});
}

// Reads a recording while parec writes it, noting when sounding frames arrive.
class MonitorReader {
public:
    explicit MonitorReader(const fs::path& file) : in_(file, std::ios::binary) {}

    // Reads what has arrived; true when it held a sounding frame.
    bool read() {
        bool sounded = false;
        for (char frame[4]; in_.read(frame, sizeof frame);) {
            int16_t left = 0;
            std::memcpy(&left, frame, sizeof left);
            if (std::abs(int(left)) >= Audible) {
                sounded = true;
                lastSound_ = Clock::now();
            }
        }
        // A frame cut in half is read again once it is whole.
        in_.clear();
        in_.seekg(in_.tellg() - std::streamoff(in_.gcount()));
        return sounded;
    }
    // Drops what has arrived.
    void skip() {
        while (read()) {}
    }
    Clock::time_point lastSound() const { return lastSound_; }

private:
    std::ifstream in_;
    Clock::time_point lastSound_{};
};

int RunToEnd(const std::vector<std::string>& argv, const SoundServer& server) {
    return RunProgram(argv, ChildOptions().withEnvironment(server.clientEnvironment())).code;
}

// Runs an X client to its end; what it printed.
std::string RunOnDisplay(const std::vector<std::string>& argv, const fs::path& scratch) {
    const fs::path output = scratch / "x-client.out";
    RunProgram(argv, ChildOptions().withOutput(output));
    return testing_support::ReadFileBytes(output);
}

enum class Clicked { GameAfterIdle, GameOnOpenStream, Sdl44100By1024, Sdl48000By512 };

// The game in a folder of its own (it keeps its records beside itself) or a peer.
std::unique_ptr<ChildProcess> StartClickProgram(Clicked program, const fs::path& folder, const SoundServer& server) {
    auto environment = server.clientEnvironment();
    environment["QT_QPA_PLATFORM"] = "xcb";
    environment["XDG_CONFIG_HOME"] = folder.string();
    environment["XDG_RUNTIME_DIR"] = (folder / "runtime").string();
    std::vector<std::string> argv{(folder / "pomlette").string()};
    if (program == Clicked::Sdl44100By1024) argv = {POMLETTE_CLICK_PEER, ClickCue.string(), "44100", "1024"};
    if (program == Clicked::Sdl48000By512) argv = {POMLETTE_CLICK_PEER, ClickCue.string(), "48000", "512"};
    return std::make_unique<ChildProcess>(argv, ChildOptions().withEnvironment(environment));
}

// Seconds from the start of the click to the first sounding frame at the sink; nothing if the
// click was not heard within two seconds.
std::optional<double> ClickToSound(Clicked program, const fs::path& folder, const SoundServer& server) {
    // Read from before anything happens, so that the click waits for nothing.
    MonitorRecording recording = RecordDefaultSink(server);
    MonitorReader reader(recording.file());
    const auto clicked = StartClickProgram(program, folder, server);
    // The first window each shows is the one clicked: a peer's only one, the game's main window.
    std::string window =
        RunOnDisplay({"xdotool", "search", "--sync", "--onlyvisible", "--pid", std::to_string(clicked->pid())}, folder);
    window = window.substr(0, window.find('\n'));
    const std::string geometry = RunOnDisplay({"xdotool", "getwindowgeometry", "--shell", window}, folder);
    std::map<std::string, int> field;
    std::istringstream lines(geometry);
    for (std::string line; std::getline(lines, line);)
        if (const size_t equals = line.find('='); equals != std::string::npos)
            field[line.substr(0, equals)] = std::atoi(line.c_str() + equals + 1);
    // Not --sync: it waits for the pointer to move, so for ever when the last click left it there.
    // The move is done once xdotool has ended, its connection closed after the server took it.
    const auto moveTo = [&](int x, int y) {
        RunOnDisplay({"xdotool", "mousemove", std::to_string(field["X"] + x), std::to_string(field["Y"] + y)}, folder);
    };
    std::vector<std::string> act{"xdotool", "click", "1"};
    if (program == Clicked::GameOnOpenStream) {
        // The credits' first cue opens the stream and its box waits; the key that closes the box
        // cues the click again while the stream is open.
        moveTo(CreditsButtonX, CreditsButtonY);
        RunOnDisplay({"xdotool", "click", "1"}, folder);
        WaitFor([&] { return reader.read(); }, 2s);
        WaitFor([&] { return !reader.read() && Clock::now() - reader.lastSound() > 100ms; }, 2s);
        act = {"xdotool", "key", "Return"};
    } else {
        moveTo(StartButtonX, StartButtonY);
        if (program == Clicked::GameAfterIdle) {
            // The game takes no stream before its first cue; waited for all the same.
            WaitFor([&] { return server.sinkInputs().empty(); }, 10s);
            std::this_thread::sleep_for(500ms);
        }
    }
    reader.skip();
    const Clock::time_point clickTime = Clock::now();
    ChildProcess actor(act);
    std::optional<double> latency;
    while (!latency && Clock::now() - clickTime < 2s) {
        if (reader.read()) latency = std::chrono::duration<double>(reader.lastSound() - clickTime).count();
        std::this_thread::sleep_for(1ms);
    }
    actor.wait();
    clicked->stop(SIGTERM, 5s);
    return latency;
}

void ClickLatency(benchmark::State& state, Clicked program, const ServerSetup& setup) {
    if (!std::getenv("DISPLAY")) {
        state.SkipWithError("no X display: run under tests/support/x11.sh");
        return;
    }
    const testing_support::TempFolder temp;
    const fs::path& folder = temp.path();
    fs::create_directories(folder / "runtime");
    fs::permissions(folder / "runtime", fs::perms::owner_all);
    const fs::path game = POMLETTE_GAME_PROGRAM;
    fs::copy_file(game, folder / "pomlette");
    for (const char* data : {"dat", "cg"})
        fs::copy(game.parent_path() / data, folder / data, fs::copy_options::recursive);
    const SoundServer server = StartServer(setup);
    for (auto _ : state) {
        std::vector<double> latencies;
        for (int click = 0; click < Clicks; ++click) {
            if (const auto latency = ClickToSound(program, folder, server)) latencies.push_back(*latency);
        }
        if (latencies.size() < Clicks / 2) {
            state.SkipWithError("most clicks were not heard");
            break;
        }
        std::sort(latencies.begin(), latencies.end());
        state.SetIterationTime(latencies[latencies.size() / 2]);
        state.counters["heard"] = static_cast<double>(latencies.size());
    }
}

#define CLICK_ROWS(server, setup)                                                                   \
    BENCHMARK_CAPTURE(ClickLatency, game_after_idle_##server, Clicked::GameAfterIdle, setup)        \
        ->UseManualTime()                                                                           \
        ->Iterations(1)                                                                             \
        ->Unit(benchmark::kMillisecond);                                                            \
    BENCHMARK_CAPTURE(ClickLatency, game_on_open_stream_##server, Clicked::GameOnOpenStream, setup) \
        ->UseManualTime()                                                                           \
        ->Iterations(1)                                                                             \
        ->Unit(benchmark::kMillisecond);                                                            \
    BENCHMARK_CAPTURE(ClickLatency, sdl_44100_1024_##server, Clicked::Sdl44100By1024, setup)        \
        ->UseManualTime()                                                                           \
        ->Iterations(1)                                                                             \
        ->Unit(benchmark::kMillisecond);                                                            \
    BENCHMARK_CAPTURE(ClickLatency, sdl_48000_512_##server, Clicked::Sdl48000By512, setup)          \
        ->UseManualTime()                                                                           \
        ->Iterations(1)                                                                             \
        ->Unit(benchmark::kMillisecond)

CLICK_ROWS(pulseaudio, OnPulseAudio);
CLICK_ROWS(pipewire, OnPipeWire);

// From the last sounding frame at the monitor to sonomerge-play's end; the median of ten runs.
void ExitAfterHeard(benchmark::State& state, const ServerSetup& setup) {
    const SoundServer server = StartServer(setup);
    for (auto _ : state) {
        std::vector<double> after;
        for (int run = 0; run < Clicks; ++run) {
            MonitorRecording recording = RecordDefaultSink(server);
            MonitorReader reader(recording.file());
            ChildProcess play({POMLETTE_BIN_DIR "/sonomerge-play", ShortCue.string()},
                              ChildOptions().withEnvironment(server.clientEnvironment()));
            while (!play.ended()) {
                reader.read();
                std::this_thread::sleep_for(1ms);
            }
            const Clock::time_point ended = Clock::now();
            if (reader.lastSound() != Clock::time_point{})
                after.push_back(std::chrono::duration<double>(ended - reader.lastSound()).count());
        }
        if (after.size() < Clicks / 2) {
            state.SkipWithError("most plays were not heard");
            break;
        }
        std::sort(after.begin(), after.end());
        state.SetIterationTime(after[after.size() / 2]);
    }
}

BENCHMARK_CAPTURE(ExitAfterHeard, sonomerge_play_pulseaudio, OnPulseAudio)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ExitAfterHeard, sonomerge_play_pipewire, OnPipeWire)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// SDL's audio keeps to the server it first met: every Mixer of this process plays on this one.
const SoundServer& MixerServer() {
    static const std::unique_ptr<SoundServer> server = [] {
        auto started = std::make_unique<SoundServer>(OnPulseAudio.sinks(), DefaultSinkName, OnPulseAudio.kind);
        started->useInThisProcess();
        return started;
    }();
    return *server;
}

// A Mixer's device is open from its start, its callbacks going on: a play while silence plays.
void MixerRequestToSound(benchmark::State& state) {
    const SoundServer& server = MixerServer();
    sonomerge::Mixer mixer;
    const auto load = [&](const testing_support::Bytes& samples) {
        const testing_support::Bytes image = testing_support::WavImage({}, samples);
        return mixer.load(std::as_bytes(std::span(image)));
    };
    // Loud from its first byte, and silence that keeps the stream busy.
    const sonomerge::Wave cue = load(testing_support::Bytes(2000, 200));
    const sonomerge::Wave silence = load(testing_support::Bytes(11025, 128));
    for (auto _ : state) {
        std::vector<double> latencies;
        for (int play = 0; play < Clicks; ++play) {
            MonitorRecording recording = RecordDefaultSink(server);
            MonitorReader reader(recording.file());
            const auto pumpFor = [&](Clock::duration time) {
                for (const auto end = Clock::now() + time; Clock::now() < end;) {
                    mixer.pump();
                    std::this_thread::sleep_for(1ms);
                }
            };
            sonomerge::Play background = mixer.play(0, silence, {.loops = sonomerge::PlayOptions::endless});
            pumpFor(500ms);
            reader.skip();
            const Clock::time_point requested = Clock::now();
            mixer.play(1, cue);
            std::optional<double> latency;
            while (!latency && Clock::now() - requested < 2s) {
                mixer.pump();
                if (reader.read()) latency = std::chrono::duration<double>(reader.lastSound() - requested).count();
                std::this_thread::sleep_for(1ms);
            }
            if (latency) latencies.push_back(*latency);
            background.stop();
            mixer.flushAll();
        }
        if (latencies.size() < Clicks / 2) {
            state.SkipWithError("most plays were not heard");
            break;
        }
        std::sort(latencies.begin(), latencies.end());
        state.SetIterationTime(latencies[latencies.size() / 2]);
        state.counters["heard"] = static_cast<double>(latencies.size());
    }
}

BENCHMARK(MixerRequestToSound)
    ->Name("MixerRequestToSound/defaults_open_stream_pulseaudio")
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

std::vector<int16_t> LeftChannel(const std::vector<uint8_t>& recording) {
    std::vector<int16_t> left(recording.size() / 4);
    for (size_t i = 0; i < left.size(); ++i) std::memcpy(&left[i], &recording[4 * i], sizeof left[i]);
    return left;
}

// Frames of the longest quiet stretch inside the sounding part.
template <typename Sample, typename Quiet>
size_t LongestInnerQuiet(const std::vector<Sample>& samples, Quiet quiet) {
    const auto first = std::find_if_not(samples.begin(), samples.end(), quiet);
    const auto last = std::find_if_not(samples.rbegin(), samples.rend(), quiet).base();
    size_t longest = 0;
    size_t run = 0;
    for (auto sample = first; sample < last; ++sample) {
        run = quiet(*sample) ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    return longest;
}

// A play broken by the server's silence: its sounding stretch at the monitor holds a longer
// quiet run than the rendered sound's own (its near-silent samples counted as quiet too, as a
// resampler may take them below the threshold), with 5 ms to spare.
bool HasDropout(const std::vector<uint8_t>& recording, const std::vector<uint8_t>& rendered) {
    const std::vector<int16_t> left = LeftChannel(recording);
    const auto quiet = [](int16_t sample) { return std::abs(int(sample)) < Audible; };
    if (std::all_of(left.begin(), left.end(), quiet)) return true;
    constexpr double Scale = double(RecordedRate) / 11025;
    const size_t ownQuiet = LongestInnerQuiet(rendered, [](uint8_t sample) { return std::abs(sample - 128) <= 1; });
    return double(LongestInnerQuiet(left, quiet)) > double(ownQuiet) * Scale + RecordedRate / 200.0;
}

enum class Player { SonomergePlay, Sdl44100By1024, Sdl48000By512, Pacat };

void Dropouts(benchmark::State& state, Player player, const ServerSetup& setup) {
    setenv("POMLETTE_BIN_DIR", POMLETTE_BIN_DIR, 1);
    const SoundServer server = StartServer(setup);
    const std::vector<uint8_t> rendered = RenderedSound(Cue, server.folder());
    // pacat plays the rendered bytes in 16 bits: an 8-bit stream would pop at its end.
    const fs::path raw = server.folder() / "cue.raw";
    std::ofstream out(raw, std::ios::binary);
    for (const uint8_t sample : rendered) {
        const int16_t wide = int16_t((sample - 128) * 256);
        out.write(reinterpret_cast<const char*>(&wide), sizeof wide);
    }
    out.close();
    std::vector<std::string> argv;
    switch (player) {
        case Player::SonomergePlay:
            argv = {POMLETTE_BIN_DIR "/sonomerge-play", Cue.string()};
            break;
        case Player::Sdl44100By1024:
            argv = {POMLETTE_CLICK_PEER, Cue.string(), "44100", "1024", "--once"};
            break;
        case Player::Sdl48000By512:
            argv = {POMLETTE_CLICK_PEER, Cue.string(), "48000", "512", "--once"};
            break;
        case Player::Pacat:
            argv = {"pacat",     "--raw", "--format=s16le", "--rate=11025", "--channels=1", "--latency-msec=23",
                    raw.string()};
            break;
    }
    for (auto _ : state) {
        const bench::BusyCores load;
        int dropouts = 0;
        for (int play = 0; play < Plays; ++play) {
            MonitorRecording recording = RecordDefaultSink(server);
            if (RunToEnd(argv, server) != 0) {
                state.SkipWithError("the player failed");
                return;
            }
            if (HasDropout(recording.stop(), rendered)) ++dropouts;
        }
        state.counters["dropouts"] = dropouts;
    }
}

#define DROPOUT_ROWS(server, setup)                                                     \
    BENCHMARK_CAPTURE(Dropouts, sonomerge_play_##server, Player::SonomergePlay, setup)  \
        ->Iterations(1)                                                                 \
        ->Unit(benchmark::kMillisecond);                                                \
    BENCHMARK_CAPTURE(Dropouts, sdl_44100_1024_##server, Player::Sdl44100By1024, setup) \
        ->Iterations(1)                                                                 \
        ->Unit(benchmark::kMillisecond);                                                \
    BENCHMARK_CAPTURE(Dropouts, sdl_48000_512_##server, Player::Sdl48000By512, setup)   \
        ->Iterations(1)                                                                 \
        ->Unit(benchmark::kMillisecond);                                                \
    BENCHMARK_CAPTURE(Dropouts, pacat_23ms_##server, Player::Pacat, setup)->Iterations(1)->Unit(benchmark::kMillisecond)

DROPOUT_ROWS(pulseaudio, OnPulseAudio);
DROPOUT_ROWS(pipewire, OnPipeWire);

}  // namespace
