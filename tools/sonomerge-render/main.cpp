// sonomerge-render: runs a script of mixer calls on an offline sonomerge::Mixer and writes what
// it rendered as a WAV file, or describes the session it would create.

#include <filesystem>
#include <fstream>
#include <iostream>
#include <span>

#include "file_bytes.h"
#include "render_options.h"
#include "render_script.h"
#include "script_runner.h"
#include "session_report.h"
#include "wav_writer.h"

using namespace sonomerge;
using namespace sonomerge::tools;

namespace {

constexpr int ExitFailure = 1;
constexpr int ExitUsage = 2;

void printInfo(const SessionSettings& settings) {
    std::cout << DeviceLine(settings) << '\n'
              << "device id: " << settings.deviceId << '\n'
              << FormatLine(settings) << '\n'
              << "output: mixed as it is rendered, nothing written ahead\n";
}

// The first run that ends between two frames, if any.
const ScriptCommand* runOfPartFrames(const std::vector<ScriptCommand>& commands, std::size_t frameBytes) {
    // With frames of 4 bytes, a run of 10 leaves 2 over and is returned, while runs of 8 or 0
    // pass.
    for (const ScriptCommand& command : commands)
        if (command.kind == ScriptCommand::Kind::Run && command.bytes % frameBytes != 0) return &command;
    return nullptr;
}

// Refuses what it can before any output is opened: the script is parsed, the mixer made, and the
// runs checked against the frame size and the WAV limit. A script refused there leaves an existing
// log and WAV file as they were.
int render(const RenderOptions& options) {
    std::optional<std::vector<ScriptCommand>> commands;
    if (!options.info) {
        const std::optional<std::string> text = ReadWholeFile(options.script);
        if (!text) {
            std::cerr << "sonomerge-render: cannot read " << options.script << '\n';
            return ExitFailure;
        }
        ScriptError error;
        commands = ParseScript(*text, error);
        if (!commands) {
            std::cerr << "line " << error.line << ": " << error.message << '\n';
            return ExitUsage;
        }
    }

    // Declared before the runner, which is given its address, so that the stream is destroyed
    // after the runner on every return. It is opened only further down, once the script has been
    // accepted.
    std::ofstream log;
    // Breaks a circle: the runner needs somewhere to write, but the writer needs the format the
    // runner settles on. The lambda captures this pointer by reference and so sees the value set
    // just before run(); until then it is null and no bytes may be emitted.
    WavWriter* output = nullptr;
    std::optional<ScriptRunner> runner;
    try {
        runner.emplace(options.mixer, std::filesystem::path(options.script).parent_path(),
                       options.logFile.empty() ? nullptr : &log,
                       [&output](std::span<const std::byte> bytes) { output->write(bytes); });
    } catch (const std::exception& failure) {
        std::cerr << failure.what() << '\n';
        return ExitFailure;
    }
    const SessionSettings settings = runner->settings();
    // Returns before the log is opened, so --info creates no log file even together with --log.
    // Past this point commands holds a value.
    if (options.info) {
        printInfo(settings);
        return 0;
    }

    if (const ScriptCommand* run = runOfPartFrames(*commands, runner->frameBytes())) {
        std::cerr << "line " << run->line << ": a run takes whole frames of " << runner->frameBytes() << " bytes\n";
        return ExitUsage;
    }
    // Summed in 64 bits and compared with the limit before the total is narrowed to 32 bits for
    // WavWriter.
    const uint64_t outputBytes = EmittedBytes(*commands);
    if (outputBytes > WavDataBytesMax) {
        std::cerr << "sonomerge-render: the runs add up to " << outputBytes << " bytes, more than a WAV file holds ("
                  << WavDataBytesMax << ")\n";
        return ExitUsage;
    }
    if (!options.logFile.empty()) {
        log.open(options.logFile, std::ios::trunc);
        if (!log) {
            std::cerr << "sonomerge-render: cannot write " << options.logFile << '\n';
            return ExitFailure;
        }
    }
    WavWriter wav(options.output, settings.channels, settings.samplesPerSec, static_cast<uint32_t>(outputBytes),
                  settings.bitsPerSample);
    if (!wav.good()) {
        std::cerr << "sonomerge-render: cannot write " << options.output << '\n';
        return ExitFailure;
    }
    output = &wav;
    // Failures that the run reports on standard error do not change the exit status, which from
    // here on depends on the log and the WAV file.
    runner->run(*commands, std::cerr);
    // Ends the runner while the log and the writer it uses still exist; wav is declared later and
    // would otherwise be destroyed first.
    runner.reset();
    // Buffered text may fail to reach the disk only now, for example when it is full, so the
    // result of the flush is checked.
    if (log.is_open() && !log.flush()) {
        std::cerr << "sonomerge-render: cannot write " << options.logFile << '\n';
        return ExitFailure;
    }
    if (!wav.finish()) {
        std::cerr << "sonomerge-render: cannot write " << options.output << '\n';
        return ExitFailure;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::string error;
    const auto options = ParseRenderOptions(std::vector<std::string>(argv + 1, argv + argc), error);
    if (!options) {
        std::cerr << "sonomerge-render: " << error << "\n\n" << RenderUsage;
        return ExitUsage;
    }
    if (options->help) {
        std::cout << RenderUsage;
        return 0;
    }
    return render(*options);
}
