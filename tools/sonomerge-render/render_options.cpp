#include "render_options.h"

#include <charconv>
#include <cstdint>

namespace sonomerge::tools {

const char* const RenderUsage =
    "Usage: sonomerge-render [options] SCRIPT OUT.wav\n"
    "       sonomerge-render [options] --info\n"
    "Runs a script of mixer calls against the offline audio device and writes every byte the\n"
    "device emitted as an 8-bit PCM WAV file; with --info prints the session it would create.\n"
    "\n"
    "Options:\n"
    "  --stereo             ask for two output channels\n"
    "  --rate 11|22|44      ask for 11,025, 22,050 or 44,100 samples per second\n"
    "  --devices N          number of devices the offline driver reports (default 1)\n"
    "  --device-name NAME   their product name (default \"Offline Renderer\")\n"
    "  --device-channels N  their channel count (default 2)\n"
    "  --device-sync        report them as synchronous devices\n"
    "  --log FILE           write finished-play notices to FILE\n"
    "  --info               print the session and exit\n"
    "  --help               print this help and exit\n"
    "\n"
    "Script commands, one a line (blank lines and lines starting with # are skipped):\n"
    "  activate on|off       open N | open all | open count N\n"
    "  flush N|all [noremix] close N|all\n"
    "  load NAME FILE [memory]   (FILE relative to the script's folder)\n"
    "  play CH NAME [replace] [any] [immediate] [wait] [loops=N] [notify]\n"
    "  free NAME             run BYTES             end\n"
    "\n"
    "Exit status:\n"
    "  0  the script ran (mixer failures are reported as \"line L: MESSAGE\" on standard error)\n"
    "  1  the session could not be created, or a file could not be read or written\n"
    "  2  the command line is wrong, a script line cannot be understood, or the runs add up\n"
    "     to more than a WAV file holds (4 GiB)\n";

namespace {

bool parseNumber(const std::string& text, int64_t lowest, int64_t highest, int64_t& value) {
    const char* end = text.data() + text.size();
    const auto [stop, failure] = std::from_chars(text.data(), end, value);
    return failure == std::errc() && stop == end && value >= lowest && value <= highest;
}

}  // namespace

std::optional<RenderOptions> ParseRenderOptions(const std::vector<std::string>& arguments, std::string& error) {
    RenderOptions options;
    std::vector<std::string> positional;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        const auto value = [&](std::string& into) {
            if (i + 1 >= arguments.size()) {
                error = argument + " needs a value";
                return false;
            }
            into = arguments[++i];
            return true;
        };
        const auto number = [&](int64_t lowest, int64_t highest, int64_t& into) {
            std::string text;
            if (!value(text)) return false;
            if (!parseNumber(text, lowest, highest, into)) {
                error = argument + " takes a number from " + std::to_string(lowest) + " to " + std::to_string(highest) +
                        ", not \"" + text + "\"";
                return false;
            }
            return true;
        };
        int64_t n = 0;
        if (argument == "--help") {
            options.help = true;
        } else if (argument == "--info") {
            options.info = true;
        } else if (argument == "--stereo") {
            options.config.flags |= ConfigChannels;
            options.config.channelCount = 2;
        } else if (argument == "--rate") {
            std::string text;
            if (!value(text)) return std::nullopt;
            if (text != "11" && text != "22" && text != "44") {
                error = "--rate takes 11, 22 or 44, not \"" + text + "\"";
                return std::nullopt;
            }
            options.config.flags |= ConfigRate;
            options.config.rateCode = static_cast<uint16_t>(std::stoi(text));
        } else if (argument == "--devices") {
            if (!number(0, UINT32_MAX, n)) return std::nullopt;
            options.devices.count = static_cast<uint32_t>(n);
        } else if (argument == "--device-name") {
            if (!value(options.devices.name)) return std::nullopt;
        } else if (argument == "--device-channels") {
            if (!number(1, 8, n)) return std::nullopt;
            options.devices.channels = static_cast<uint16_t>(n);
        } else if (argument == "--device-sync") {
            options.devices.synchronous = true;
        } else if (argument == "--log") {
            if (!value(options.logFile)) return std::nullopt;
        } else if (argument.starts_with("--")) {
            error = "unknown option " + argument;
            return std::nullopt;
        } else {
            positional.push_back(argument);
        }
    }
    if (options.help) return options;
    if (options.info ? !positional.empty() : positional.size() != 2) {
        error = options.info ? "--info takes no SCRIPT or OUT.wav" : "expected SCRIPT and OUT.wav";
        return std::nullopt;
    }
    if (!options.info) {
        options.script = positional[0];
        options.output = positional[1];
    }
    return options;
}

}  // namespace sonomerge::tools
