// sonomerge-render: runs a script of mixer calls on the offline device and writes what the
// device emitted as a WAV file, or describes the session it would create.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <span>

#include "file_bytes.h"
#include "platform/offline_audio.h"
#include "render_options.h"
#include "render_script.h"
#include "script_runner.h"
#include "session_report.h"
#include "wav_writer.h"

namespace platform = sonomerge::platform;

using namespace sonomerge;
using namespace sonomerge::tools;

namespace {

constexpr int ExitFailure = 1;
constexpr int ExitUsage = 2;

void printInfo(const SessionSettings& settings) {
    std::cout << DeviceLine(settings) << '\n'
              << "device id: " << settings.deviceId << '\n'
              << FormatLine(settings) << '\n'
              << "block length: " << settings.blockLength << '\n'
              << "blocks: " << settings.blockCount << '\n'
              << "positions: " << (settings.positions == PositionSource::Device ? "device" : "timer") << '\n'
              << "remix: " << (settings.remix == RemixStrategyKind::Defer ? "defer" : "rewind") << '\n';
}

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

    platform::offline::install(options.devices);
    hMixSession session = nullptr;
    try {
        session = SonomergeInit(&options.config);
    } catch (const std::exception& failure) {
        std::cerr << failure.what() << '\n';
        return ExitFailure;
    }
    const SessionSettings settings = SonomergeGetSettings(session);
    if (options.info) {
        printInfo(settings);
        SonomergeEndSession(session);
        return 0;
    }

    const uint64_t outputBytes = EmittedBytes(*commands);
    if (outputBytes > WavDataBytesMax) {
        std::cerr << "sonomerge-render: the runs add up to " << outputBytes << " bytes, more than a WAV file holds ("
                  << WavDataBytesMax << ")\n";
        SonomergeEndSession(session);
        return ExitUsage;
    }
    std::ofstream log;
    if (!options.logFile.empty()) {
        log.open(options.logFile, std::ios::trunc);
        if (!log) {
            std::cerr << "sonomerge-render: cannot write " << options.logFile << '\n';
            SonomergeEndSession(session);
            return ExitFailure;
        }
    }
    WavWriter output(options.output, settings.channels, settings.samplesPerSec, static_cast<uint32_t>(outputBytes),
                     settings.bitsPerSample);
    if (!output.good()) {
        std::cerr << "sonomerge-render: cannot write " << options.output << '\n';
        SonomergeEndSession(session);
        return ExitFailure;
    }
    {
        ScriptRunner runner(session, std::filesystem::path(options.script).parent_path(),
                            log.is_open() ? &log : nullptr,
                            [&output](std::span<const uint8_t> bytes) { output.write(bytes); });
        runner.run(*commands, std::cerr);
    }
    if (log.is_open() && !log.flush()) {
        std::cerr << "sonomerge-render: cannot write " << options.logFile << '\n';
        return ExitFailure;
    }
    if (!output.finish()) {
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
    const int status = render(*options);
    platform::offline::uninstall();
    return status;
}
