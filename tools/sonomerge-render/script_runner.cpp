/*
 * Carries out parsed script commands one by one against a Mixer that the runner owns. RunCommands
 * calls execute for each command, and execute passes it to a helper or straight to the Mixer.
 * Loaded waves live in waves_, while names_ maps script names to pointers into that list, which
 * play and free look up. Only run commands produce output, handed to output_ in pieces. An end
 * command drops waves and Mixer, after which Mixer calls raise but runs still emit bytes.
 */
#include "script_runner.h"

#include <algorithm>

#include "file_bytes.h"
#include "sonomerge/types.h"

namespace sonomerge::tools {
namespace {

// A long run is rendered in pieces of this many bytes, so that it never sits in memory whole.
constexpr uint32_t RunPieceBytes = 65536;
constexpr int MixerChannels = 8;

PlayOptions OptionsOf(const ScriptCommand& command) {
    return {.replace = (command.flags & PlayReplace) != 0,
            .anyChannel = (command.flags & PlayAnyChannel) != 0,
            .wait = (command.flags & PlayWait) != 0,
            .loops = command.loops};
}

}  // namespace

// settings_ is copied out of the new Mixer, so settings() and frameBytes() still answer after the
// script has ended it.
ScriptRunner::ScriptRunner(const MixerOptions& options, std::filesystem::path scriptFolder, std::ostream* log,
                           Output output)
    : mixer_(std::in_place, options), settings_(mixer_->settings()), scriptFolder_(std::move(scriptFolder)), log_(log),
      output_(std::move(output)) {}

void ScriptRunner::run(const std::vector<ScriptCommand>& commands, std::ostream& errors) {
    RunCommands(commands, errors, [&](const ScriptCommand& command) { execute(command, errors); });
}

// Every path that needs a live Mixer comes through here, so a call after end raises InvalidSession
// instead of dereferencing an empty optional. render tests mixer_ itself, because time goes on
// after the end.
Mixer& ScriptRunner::mixer() {
    if (!mixer_) throw Error(Errc::InvalidSession, "The script has ended the mixer");
    return *mixer_;
}

void ScriptRunner::execute(const ScriptCommand& command, std::ostream& errors) {
    using Kind = ScriptCommand::Kind;
    switch (command.kind) {
        case Kind::Load:
            return load(command, errors);
        case Kind::Free:
            return free(command);
        case Kind::Play:
            // Older scripts asked for it; every play starts at the next frame now.
            if (command.flags & PlayImmediate)
                errors << "line " << command.line
                       << ": \"immediate\" is ignored: every play starts at the next frame\n";
            return play(command);
        case Kind::Open:
            // Open finds "all channels" in mode, whereas close and flush find it in flags.
            return onChannels(command.mode == ChannelAll, command.channel, &Mixer::open, Errc::ChannelAlreadyOpen);
        case Kind::Close:
            return onChannels((command.flags & ChannelAll) != 0, command.channel, &Mixer::close, Errc::ChannelNotOpen);
        case Kind::Flush:
            return (command.flags & ChannelAll) ? mixer().flushAll() : mixer().flush(command.channel);
        case Kind::Run:
            return render(command.bytes);
        case Kind::End:
            // names_ points into waves_, so it is emptied first and never holds dangling pointers.
            names_.clear();
            waves_.clear();
            mixer_.reset();
            return;
        case Kind::Activate:
            return;  // not in a Mixer's script: the parser refuses it
    }
}

// With all set, a channel already in the wanted state is skipped: if channel 2 is open, "open all"
// still opens 0, 1 and 3 to 7. Another error stops the loop there, and the channels already
// handled keep their change.
void ScriptRunner::onChannels(bool all, int channel, void (Mixer::*call)(int), Errc alreadyThat) {
    Mixer& target = mixer();
    if (!all) return (target.*call)(channel);
    for (int each = 0; each < MixerChannels; ++each) {
        try {
            (target.*call)(each);
        } catch (const Error& failure) {
            if (failure.code() != alreadyThat) throw;
        }
    }
}

void ScriptRunner::load(const ScriptCommand& command, std::ostream& errors) {
    const std::filesystem::path path = scriptFolder_ / command.file;
    std::optional<sonomerge::Wave> wave;
    if (command.memory) {
        const std::optional<std::string> image = ReadWholeFile(path);
        if (!image) {
            errors << "line " << command.line << ": cannot read " << path.string() << '\n';
            return;
        }
        wave = mixer().load(std::as_bytes(std::span(image->data(), image->size())));
    } else {
        wave = mixer().load(path);
    }
    // A list never moves its elements, so pointers in names_ survive later loads. If the load
    // raises, this is not reached and the name keeps its earlier wave.
    waves_.push_back(std::move(*wave));
    names_[command.name] = &waves_.back();
}

void ScriptRunner::play(const ScriptCommand& command) {
    const auto found = names_.find(command.name);
    static const sonomerge::Wave none;  // an unknown name plays nothing, and the mixer says so
    const sonomerge::Wave& wave = found != names_.end() ? *found->second : none;
    Completion done;
    if (command.notify && log_) {
        // The name is copied into the closure because the completion may run during a later
        // command. The position is in bytes: 1000 frames of 16-bit stereo, 4 bytes each, give
        // 4000.
        done = [this, name = command.name](int channel) {
            *log_ << "notice " << mixer_->renderedFrames() * frameBytes() << " channel " << channel << " wave " << name
                  << '\n';
        };
    }
    mixer().play(command.channel, wave, OptionsOf(command), std::move(done));
}

void ScriptRunner::free(const ScriptCommand& command) {
    const auto found = names_.find(command.name);
    if (found == names_.end()) throw Error(Errc::InvalidArgument, "No wave is loaded as " + command.name);
    // The emptied Wave object stays in waves_; only its name goes, so the script can load under
    // that name again.
    found->second->reset();
    names_.erase(found);
}

void ScriptRunner::render(uint32_t bytes) {
    // Pieces of time in a row render exactly as one; a run of 0 bytes calls the completions due.
    std::vector<std::byte> piece;
    // The test for the end comes after the output, so 0 bytes still make one pass with an empty
    // piece. 150000 bytes go out as 65536, 65536 and 18928.
    for (uint32_t left = bytes;;) {
        piece.resize(std::min(left, RunPieceBytes));
        if (mixer_)
            mixer_->render(piece);
        else
            std::fill(piece.begin(), piece.end(), std::byte{128});  // an ended Mixer is silent
        output_(piece);
        left -= uint32_t(piece.size());
        if (left == 0) break;
    }
}

}  // namespace sonomerge::tools
