/*
 * Turns the text of an engine failure into an error code. CodeOf takes the message through a fixed
 * table, asks Matches about each rule in turn and returns the code of the first that fits, or
 * Errc::Platform when none does. The wording is thus the only link between a failure and its code:
 * a message reworded where it is raised needs its rule reworded too, or it falls through to
 * Errc::Platform. Nothing is stored between calls.
 */
#include "error_codes.h"

#include <array>

#include "messages.h"

namespace sonomerge::detail {
namespace {

// Start serves messages that end in a varying number or name, End those that begin with one; Whole
// tolerates no extra character.
enum class Match { Whole, Start, End };

struct Rule {
    Match match;
    std::string_view text;
    Errc code;
};

// The first fitting rule wins, so a narrower text must stand before a broader one that would also
// cover it. The array's size is deduced from the list, so a new rule needs no count changed.
constexpr std::array rules{
    Rule{Match::Whole, "Invalid Session handle", Errc::InvalidSession},
    Rule{Match::Whole, "Session already initialized", Errc::SessionExists},
    Rule{Match::Start, "Error registering class #", Errc::Platform},
    Rule{Match::Whole, "No wave output devices available", Errc::NoDevice},
    Rule{Match::Start, "No wave output device ", Errc::NoDevice},
    Rule{Match::End, "will not permit audio to play while other applications are running", Errc::DeviceRefused},
    Rule{Match::End, " is not compatible with the realtime sonomerger", Errc::DeviceRefused},
    Rule{Match::Whole, "Resource is already allocated to a process", Errc::DeviceBusy},
    Rule{Match::Whole, "Failed to create callback window", Errc::DeviceFailed},
    Rule{Match::Start, "Failed to open waveform output device #", Errc::DeviceFailed},
    Rule{Match::Start, "Unable to prepare wave header #", Errc::DeviceFailed},
    Rule{Match::Whole, "Failed to write block to device", Errc::DeviceFailed},
    Rule{Match::Whole, "Wave device not allocated, call SonomergeActivate(hMixSession,TRUE)", Errc::DeviceNotTaken},
    Rule{Match::Whole, messages::OutOfMemory, Errc::OutOfMemory},
    Rule{Match::Whole, "Not enough memory", Errc::OutOfMemory},
    Rule{Match::Start, "Failed to open wave file ", Errc::OpenFailed},
    Rule{Match::Start, "Failed to open \"WAVE\" resource ", Errc::OpenFailed},
    Rule{Match::Whole, "Failed to lock \"WAVE\" resource", Errc::OpenFailed},
    Rule{Match::Start, "Failed to open resource, mmioOpen error=", Errc::OpenFailed},
    Rule{Match::Start, "Failed to open memory file, mmioOpen error=", Errc::OpenFailed},
    Rule{Match::Whole, "This is not a WAVE file", Errc::BadWave},
    Rule{Match::Whole, "WAVE file is corrupted", Errc::BadWave},
    Rule{Match::Whole, "Failed to read format chunk", Errc::BadWave},
    Rule{Match::Whole, "The file is not a PCM file", Errc::BadWave},
    Rule{Match::Whole, "WAVE file has no data chunk", Errc::BadWave},
    Rule{Match::Whole, "The data chunk has no data", Errc::BadWave},
    Rule{Match::Whole, "Failed to read data chunk", Errc::BadWave},
    Rule{Match::Whole, "File format not supported", Errc::UnsupportedFormat},
    Rule{Match::Whole, "Failed to convert wave format", Errc::UnsupportedFormat},
    Rule{Match::Whole, "The waveform device can´t play this format", Errc::UnsupportedFormat},
    Rule{Match::Whole, messages::ChannelNotOpen, Errc::ChannelNotOpen},
    Rule{Match::Whole, "You must open a channel before you can play a wave", Errc::ChannelNotOpen},
    Rule{Match::Whole, "The channel has already been opened", Errc::ChannelAlreadyOpen},
    Rule{Match::Whole, messages::InvalidChannel, Errc::InvalidArgument},
    Rule{Match::Whole, "Invalid number of channels", Errc::InvalidArgument},
    Rule{Match::Whole, "Invalid Flags", Errc::InvalidArgument},
    Rule{Match::Whole, "Invalid flag", Errc::InvalidArgument},
    Rule{Match::Whole, "nil wave pointer passed to SonomergePlay!", Errc::InvalidArgument},
    Rule{Match::Whole, "The given pointer was not valid", Errc::InvalidArgument},
};

// Comparison is byte for byte, case included, which is why "Invalid Flags" and "Invalid flag" each
// need a rule.
bool Matches(const Rule& rule, std::string_view message) {
    switch (rule.match) {
        case Match::Whole:
            return message == rule.text;
        case Match::Start:
            // "No wave output device 7" fits the rule ending in a space, while "No wave output
            // devices available" has an s there and does not.
            return message.starts_with(rule.text);
        case Match::End:
            return message.ends_with(rule.text);
    }
    // Reached only by a Match value outside the three named, which then fits nothing.
    return false;
}

}  // namespace

Errc CodeOf(std::string_view message) {
    for (const Rule& rule : rules)
        if (Matches(rule, message)) return rule.code;
    return Errc::Platform;  // none of the mixer's own: the platform's words
}

}  // namespace sonomerge::detail
