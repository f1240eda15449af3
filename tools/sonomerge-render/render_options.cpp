/*
 * Turns the arguments into a RenderOptions, most of which is the MixerOptions handed to the mixer.
 * One loop reads the options, with small lambdas that fetch and check an option's value and fill
 * in error themselves, so that a caller only has to return null. Other words are gathered as
 * positional arguments and counted after the loop, since how many are wanted depends on --info,
 * which may come last. When an option with a value is repeated, the last one counts.
 */
#include "render_options.h"

#include <charconv>
#include <cstdint>

namespace sonomerge::tools {

const char* const RenderUsage =
    "Usage: sonomerge-render [options] SCRIPT OUT.wav\n"
    "       sonomerge-render [options] --info\n"
    "Runs a script of mixer calls on an offline sonomerge::Mixer and writes every frame it\n"
    "renders, played or silent, as a PCM WAV file; with --info prints the session it would\n"
    "create: the Mixer's settings are the options' (the Mixer's defaults for what is left\n"
    "unset, or with --ini SONOMERGE.INI's); its output is named \"Offline Renderer\".\n"
    "\n"
    "Options:\n"
    "  --stereo             ask for two output channels\n"
    "  --rate 11|22|44|HZ   ask for 11,025, 22,050 or 44,100 samples per second, or HZ\n"
    "                       (11,025 to 48,000)\n"
    "  --bits 8|16          ask for unsigned 8-bit or signed 16-bit samples (default 8)\n"
    "  --ramp MS            how long a flush or a replacing play takes to fade out what\n"
    "                       sounds, 0 to 500 ms (default 5; 0 cuts it at once)\n"
    "  --whole-factor-rates change waves' rates by whole factors, as the classic entries do\n"
    "                       (else at the exact ratio)\n"
    "  --ini                take what is left unset from SONOMERGE.INI\n"
    "  --log FILE           write each completion to FILE: \"notice BYTE channel C wave NAME\"\n"
    "  --info               print the session and exit\n"
    "  --help               print this help and exit\n"
    "\n"
    "Script commands, one a line (blank lines and lines starting with # are skipped); no\n"
    "channel is open at the start:\n"
    "  open N|all            close N|all           flush N|all\n"
    "  load NAME FILE [memory]   (FILE relative to the script's folder)\n"
    "  play CH NAME [replace] [any] [wait] [loops=N] [notify]\n"
    "  free NAME             run BYTES (whole frames)   end (ends the Mixer)\n"
    "Every play starts at the next frame rendered (or behind its channel's last play): a\n"
    "Mixer writes nothing ahead. The word \"immediate\" of older scripts is taken and ignored,\n"
    "with a note on standard error; --blocks, --block-length, --remix and --positions are\n"
    "refused, as a Mixer has no blocks.\n"
    "\n"
    "Exit status:\n"
    "  0  the script ran (mixer failures are reported as \"line L: MESSAGE\" on standard error)\n"
    "  1  the Mixer could not be made (a rate it does not take, say), or a file could not be\n"
    "     read or written\n"
    "  2  the command line is wrong, a script line cannot be understood, a run is no whole\n"
    "     number of frames, or the runs add up to more than a WAV file holds (4 GiB)\n";

std::optional<RenderOptions> ParseRenderOptions(const std::vector<std::string>& arguments, std::string& error) {
    RenderOptions options;
    // No option changes these two. The channels here are the mixer's play channels, which the
    // script opens, not the output channels that --stereo asks for.
    options.mixer.offline = true;
    options.mixer.channels = 0;
    std::vector<std::string> positional;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // Takes the next argument whatever it looks like, so "--log --info" logs to a file named
        // "--info". Moving i on keeps the loop from reading the value again as an option.
        const auto value = [&](std::string& into) {
            if (i + 1 >= arguments.size()) {
                error = argument + " needs a value";
                return false;
            }
            into = arguments[++i];
            return true;
        };
        // The value, which must be first or second; true for the second.
        const auto either = [&](const char* first, const char* second, bool& isSecond) {
            std::string text;
            if (!value(text)) return false;
            if (text != first && text != second) {
                error = argument + " takes " + first + " or " + second + ", not \"" + text + "\"";
                return false;
            }
            isSecond = text == second;
            return true;
        };
        // A whole number, as the Mixer checks it.
        const auto number = [&](auto& into) {
            // The type of the target decides what is read: an unsigned one refuses "-1", a signed
            // one takes it. The whole text has to be used up, so "44k" fails at the k, as do an
            // empty text and a number too large for the type. Ranges are not checked here.
            std::string text;
            if (!value(text)) return false;
            const auto [stop, failure] = std::from_chars(text.data(), text.data() + text.size(), into);
            if (failure == std::errc() && stop == text.data() + text.size()) return true;
            error = argument + " takes a number, not \"" + text + "\"";
            return false;
        };
        bool second = false;
        if (argument == "--help") {
            options.help = true;
        } else if (argument == "--info") {
            options.info = true;
        } else if (argument == "--stereo") {
            options.mixer.stereo = true;
        } else if (argument == "--rate") {
            // Only 11, 22 and 44 are translated: 22 becomes 22050, while 32000, or an unsuitable
            // 23, goes to the mixer as it is.
            uint32_t rate = 0;
            if (!number(rate)) return std::nullopt;
            // The rate codes of SONOMERGE.INI; any other number is the rate itself.
            options.mixer.rate = rate == 11 ? 11025 : rate == 22 ? 22050 : rate == 44 ? 44100 : rate;
        } else if (argument == "--bits") {
            if (!either("8", "16", second)) return std::nullopt;
            options.mixer.bits = second ? 16 : 8;
        } else if (argument == "--whole-factor-rates") {
            options.mixer.wholeFactorRates = true;
        } else if (argument == "--ini") {
            options.mixer.readIni = true;
        } else if (argument == "--blocks" || argument == "--block-length" || argument == "--remix" ||
                   argument == "--positions") {
            // Has to stand before the general test for "--" below, which would call these options
            // merely unknown.
            error = argument +
                    " is no longer an option: a Mixer mixes each buffer as it is asked for, with no blocks "
                    "written ahead";
            return std::nullopt;
        } else if (argument == "--ramp") {
            // Signed, so "-5" gets through the parse and is left to the mixer. A 0 is a setting of
            // its own, the immediate cut, and differs from leaving the option out.
            int ramp = 0;
            if (!number(ramp)) return std::nullopt;
            options.mixer.rampMs = ramp;
        } else if (argument == "--log") {
            if (!value(options.logFile)) return std::nullopt;
        } else if (argument.starts_with("--")) {
            // A bare "--" ends up here too; it does not mark the end of the options.
            error = "unknown option " + argument;
            return std::nullopt;
        } else {
            positional.push_back(argument);
        }
    }
    // Help needs no SCRIPT or OUT.wav, so it returns before they are counted. A bad option has
    // already failed in the loop, even after --help.
    if (options.help) return options;
    // With --info there must be no positional argument, otherwise exactly two: "a.txt" alone
    // fails, and so does "a.txt b.wav c.wav".
    if (options.info ? !positional.empty() : positional.size() != 2) {
        error = options.info ? "--info takes no SCRIPT or OUT.wav" : "expected SCRIPT and OUT.wav";
        return std::nullopt;
    }
    // With --info both paths stay empty.
    if (!options.info) {
        options.script = positional[0];
        options.output = positional[1];
    }
    return options;
}

}  // namespace sonomerge::tools
