// The whole game process beside a bare Qt Widgets program, both headless: the time from start
// to the first paint of the window, with SDL's dummy audio driver and with the sound on a private
// PulseAudio server, and the CPU time and resident memory while it sits idle, headless, on the X
// display it is given (bench.sh runs it under tests/support/x11.sh), and on the sound server (adding the server's CPU
// time, for a stream that the game leaves open would cost the server too).
//
// The two programs take turns, start after start, so that a change of load on the machine
// touches both alike; the idle runs of the two sit side by side over the same seconds. Each
// reading comes from one clock: a start is timed on the steady clock alone, from just before
// the spawn to the moment the line that names the first paint arrives (Qt's own painting log,
// switched on through the environment); the idle CPU time is the process's own CPU clock,
// which counts every thread, living or ended.
//
// Writes each reading as one run in Google Benchmark's JSON format, for benchmark_table.py.
//
// Usage: bench_process [--out=FILE] [--starts=N] [--idle-rounds=N] [--display-idle-rounds=N]
//                      [--server-idle-rounds=N]

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "tests/support/child_process.h"
#include "process_meters.h"
#include "sound_server.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr auto IdleTime = 10s;
constexpr auto SettleTime = 3s;
constexpr auto PaintTimeout = 30s;
constexpr const char* FirstFlush = "qt.widgets.painting: Flushing";

// A folder of its own for each program: the game keeps its records beside itself, and a
// measured start must not change the records of the build.
class RunFolder {
public:
    explicit RunFolder(bool game) {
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
    // extra: variables of the run's own, over the headless ones.
    std::unique_ptr<testing_support::ChildProcess> Start(bool paintLog,
                                                         const std::map<std::string, std::string>& extra = {}) const {
        std::map<std::string, std::string> environment = {
            {"QT_QPA_PLATFORM", "offscreen"},
            {"SDL_AUDIODRIVER", "dummy"},
            {"XDG_RUNTIME_DIR", (folder_ / "runtime").string()},
            {"XDG_CONFIG_HOME", folder_.string()},
            {"QT_LOGGING_RULES", paintLog ? "qt.widgets.painting=true" : "*.debug=false"},
        };
        for (const auto& [name, value] : extra) environment[name] = value;
        return std::make_unique<testing_support::ChildProcess>(
            std::vector<std::string>{program_.string()},
            testing_support::ChildOptions().withEnvironment(environment).withFolder(folder_).withErrorsToPipe());
    }

private:
    testing_support::TempFolder temp_;
    fs::path folder_ = temp_.path();
    fs::path program_;
};

struct Program {
    std::string name;
    std::unique_ptr<RunFolder> folder;
};

// One reading, as one iteration-type run of Google Benchmark's JSON output.
struct Reading {
    std::string name;
    double milliseconds;
    std::map<std::string, double> counters;
};

struct LoadAverage {
    double minutes[3] = {};
};

LoadAverage LoadNow() {
    LoadAverage load;
    std::ifstream("/proc/loadavg") >> load.minutes[0] >> load.minutes[1] >> load.minutes[2];
    return load;
}

// With the load average as the suite started, as Google Benchmark gives it.
std::string Json(const LoadAverage& load, const std::vector<Reading>& readings) {
    std::ostringstream out;
    out << "{\n  \"context\": {\"load_avg\": [" << load.minutes[0] << ", " << load.minutes[1] << ", " << load.minutes[2]
        << "]},\n  \"benchmarks\": [\n";
    for (size_t i = 0; i < readings.size(); ++i) {
        const Reading& reading = readings[i];
        out << "    {\"name\": \"" << reading.name << "\", \"run_name\": \"" << reading.name
            << "\", \"run_type\": \"iteration\", \"iterations\": 1, \"real_time\": " << reading.milliseconds
            << ", \"time_unit\": \"ms\"";
        for (const auto& [counter, value] : reading.counters) out << ", \"" << counter << "\": " << value;
        out << "}" << (i + 1 < readings.size() ? "," : "") << "\n";
    }
    out << "  ]\n}\n";
    return out.str();
}

// Where the sound of a start goes: SDL's dummy driver, or the private sound server.
struct Sound {
    std::string row;  // the reading's name before the program's
    std::map<std::string, std::string> environment;
};

bool StartUpToFirstPaint(const Program& program, const Sound& sound, std::vector<Reading>& readings) {
    auto process = program.folder->Start(true, sound.environment);
    const auto painted = process->waitForErrorLine(FirstFlush, PaintTimeout);
    if (!painted) {
        std::cerr << program.name << ": no window was painted within 30 s\n";
        return false;
    }
    readings.push_back({sound.row + "/" + program.name,
                        std::chrono::duration<double, std::milli>(*painted - process->startTime()).count(),
                        {}});
    std::cerr << "  " << sound.row << " " << program.name << " painted after " << readings.back().milliseconds
              << " ms\n";
    return true;
}

// Both programs idle over the same seconds; row names the readings. On the X display this
// process was given (bench.sh gives it a private Xvfb), or headless.
void IdleSideBySide(const std::vector<Program>& programs, const std::string& row, bool onDisplay,
                    std::vector<Reading>& readings) {
    std::map<std::string, std::string> environment;
    if (onDisplay) environment = {{"QT_QPA_PLATFORM", "xcb"}};
    std::vector<std::unique_ptr<testing_support::ChildProcess>> processes;
    for (const Program& program : programs) processes.push_back(program.folder->Start(false, environment));
    std::this_thread::sleep_for(SettleTime);
    std::vector<uint64_t> before;
    for (const auto& process : processes) before.push_back(bench::CpuNanosecondsOf(process->pid()));
    std::this_thread::sleep_for(IdleTime);
    for (size_t i = 0; i < programs.size(); ++i) {
        const double cpuMs = double(bench::CpuNanosecondsOf(processes[i]->pid()) - before[i]) / 1e6;
        const double rssMib = double(bench::ResidentBytesOf(processes[i]->pid())) / (1024.0 * 1024.0);
        readings.push_back({row + "/" + programs[i].name,
                            std::chrono::duration<double, std::milli>(IdleTime).count(),
                            {{"cpu_ms", cpuMs}, {"rss_mib", rssMib}}});
        std::cerr << "  " << row << " " << programs[i].name << ": " << cpuMs << " ms CPU, " << rssMib << " MiB\n";
    }
}

// One program at a time on the sound server, so that the server's CPU time is its alone.
void IdleOnSoundServer(const Program& program, const sound_server::SoundServer& server,
                       std::vector<Reading>& readings) {
    auto process = program.folder->Start(false, server.clientEnvironment());
    std::this_thread::sleep_for(SettleTime);
    const uint64_t before = bench::CpuNanosecondsOf(process->pid()) + bench::CpuNanosecondsOf(server.pid());
    std::this_thread::sleep_for(IdleTime);
    const uint64_t after = bench::CpuNanosecondsOf(process->pid()) + bench::CpuNanosecondsOf(server.pid());
    const double cpuMs = double(after - before) / 1e6;
    readings.push_back({"IdleOnSoundServer/" + program.name,
                        std::chrono::duration<double, std::milli>(IdleTime).count(),
                        {{"cpu_ms", cpuMs}}});
    std::cerr << "  " << program.name << " idle on the sound server: " << cpuMs << " ms CPU with the server's\n";
}

bool IntOption(std::string_view argument, std::string_view name, int& value) {
    if (argument.substr(0, name.size()) != name) return false;
    value = std::atoi(std::string(argument.substr(name.size())).c_str());
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::string out;
    int starts = 20, idleRounds = 5, displayIdleRounds = 3, serverIdleRounds = 3;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument.substr(0, 6) == "--out=")
            out = std::string(argument.substr(6));
        else if (!IntOption(argument, "--starts=", starts) && !IntOption(argument, "--idle-rounds=", idleRounds) &&
                 !IntOption(argument, "--display-idle-rounds=", displayIdleRounds) &&
                 !IntOption(argument, "--server-idle-rounds=", serverIdleRounds)) {
            std::cerr << "usage: bench_process [--out=FILE] [--starts=N] [--idle-rounds=N] [--display-idle-rounds=N] "
                         "[--server-idle-rounds=N]\n";
            return 2;
        }
    }
    const LoadAverage load = LoadNow();
    std::vector<Program> programs;
    programs.push_back({"game", std::make_unique<RunFolder>(true)});
    programs.push_back({"bare_window", std::make_unique<RunFolder>(false)});

    std::vector<Reading> readings;
    const sound_server::SoundServer server(sound_server::SpeakersAndHeadphones(), sound_server::DefaultSinkName);
    const Sound sounds[] = {{"StartUpToFirstPaint", {}}, {"StartUpOnSoundServer", server.clientEnvironment()}};
    std::cerr << "start-up to first paint, " << starts << " starts each on each driver, taking turns\n";
    for (int round = 0; round < starts; ++round) {
        // Each start takes every place in the turns over the rounds, so none always follows another.
        const size_t turns = programs.size() * std::size(sounds);
        for (size_t turn = 0; turn < turns; ++turn) {
            const size_t start = (turn + size_t(round)) % turns;
            if (!StartUpToFirstPaint(programs[start % programs.size()], sounds[start / programs.size()], readings))
                return 1;
        }
    }
    std::cerr << "idle, " << idleRounds << " rounds of " << IdleTime.count() << " s side by side\n";
    for (int round = 0; round < idleRounds; ++round) IdleSideBySide(programs, "IdleWindow", false, readings);
    if (displayIdleRounds > 0 && !std::getenv("DISPLAY")) {
        std::cerr << "no X display for the idle rounds under Xvfb: run under tests/support/x11.sh\n";
        return 1;
    }
    std::cerr << "idle under Xvfb, " << displayIdleRounds << " rounds side by side\n";
    for (int round = 0; round < displayIdleRounds; ++round) IdleSideBySide(programs, "IdleOnDisplay", true, readings);
    std::cerr << "idle on a private sound server, " << serverIdleRounds << " rounds, taking turns\n";
    for (int round = 0; round < serverIdleRounds; ++round) {
        for (size_t turn = 0; turn < programs.size(); ++turn)
            IdleOnSoundServer(programs[(turn + size_t(round)) % programs.size()], server, readings);
    }

    const std::string json = Json(load, readings);
    if (out.empty()) {
        std::cout << json;
    } else {
        std::ofstream(out) << json;
    }
    return 0;
}
