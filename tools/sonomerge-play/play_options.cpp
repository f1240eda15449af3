/*
 * Turns the arguments into a PlayOptions in two steps. The loop collects flags and file names in
 * whatever order they come, and the checks after it judge the combination. An unknown option ends
 * the parse inside the loop, so it is reported even when --help came before it.
 */
#include "play_options.h"

#include "sonomerge/types.h"

namespace sonomerge::tools {

const char* const PlayUsage =
    "Usage: sonomerge-play [--mix] FILE.wav...\n"
    "       sonomerge-play --list\n"
    "Plays the files through the audio device with the Sonomerge mixer, one after another on\n"
    "channel 0 (any number of them), or all at once on channels of their own with --mix (at\n"
    "most 8 files), and exits when the last play has finished, or at once on SIGINT or\n"
    "SIGTERM. It prints the device and the output format that SONOMERGE.INI and the device\n"
    "give, so it checks a sound set-up.\n"
    "\n"
    "Options:\n"
    "  --mix   play all files at once\n"
    "  --list  print the numbered audio outputs, for WaveOutDevice in SONOMERGE.INI, and exit\n"
    "  --help  print this help and exit\n"
    "\n"
    "Exit status:\n"
    "  0  every file was played to its end\n"
    "  1  the mixer could not be set up, a file could not be played, or the device stopped\n"
    "  2  the command line is wrong\n"
    "  130, 143  stopped by SIGINT or SIGTERM\n";

std::optional<PlayOptions> ParsePlayOptions(const std::vector<std::string>& arguments, std::string& error) {
    PlayOptions options;
    for (const std::string& argument : arguments) {
        if (argument == "--help") {
            options.help = true;
        } else if (argument == "--list") {
            options.list = true;
        } else if (argument == "--mix") {
            options.mix = true;
        } else if (argument.starts_with("--")) {
            error = "unknown option " + argument;
            return std::nullopt;
        } else {
            // Only two leading dashes make an option, so "-x" is taken as a file name. Order and
            // repeats are kept, as the files are played in this order.
            options.files.push_back(argument);
        }
    }
    // Help is looked at before the combinations, so "--list a.wav --help" is accepted.
    if (options.help) return options;
    if (options.list) {
        if (!options.files.empty() || options.mix) {
            error = "--list takes no files";
            return std::nullopt;
        }
        return options;
    }
    if (options.files.empty()) {
        error = "expected at least one FILE.wav";
        return std::nullopt;
    }
    // PlayQueue opens the mixed channels with an eight-bit mask, (1 << count) - 1, so 8 files give
    // 255 and a ninth would have no bit. The 8 in the message is written out and has to follow
    // ChannelCountMax.
    if (options.mix && options.files.size() > static_cast<size_t>(ChannelCountMax)) {
        error = "--mix plays at most 8 files";
        return std::nullopt;
    }
    return options;
}

}  // namespace sonomerge::tools
