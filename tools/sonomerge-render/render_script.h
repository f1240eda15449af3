#pragma once
// The render script: one mixer call (or a run of simulated time) per line.

#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace sonomerge::tools {

struct ScriptCommand {
    enum class Kind { Activate, Open, Flush, Close, Load, Play, Free, Run, End };
    Kind kind = Kind::End;
    int line = 0;
    bool on = false;      // activate
    int32_t channel = 0;  // open, flush, close, play
    int32_t mode = 0;     // open: the channel mode
    uint32_t flags = 0;   // flush, close: channel flags; play: play flags
    std::string name;     // load, play, free: the script's name of a wave
    std::string file;     // load
    bool memory = false;  // load through a memory file
    uint16_t loops = 0;   // play
    bool notify = false;  // play
    uint32_t bytes = 0;   // run
};

struct ScriptError {
    int line;
    std::string message;
};

// Whose calls the script makes: a sonomerge::Mixer's, or the classic entries', which also
// take "activate", "open count N" and "flush ... noremix".
enum class ScriptCalls { Mixer, Classic };

// Every command of the script, or the first line that cannot be understood.
std::optional<std::vector<ScriptCommand>> ParseScript(const std::string& text, ScriptError& error,
                                                      ScriptCalls calls = ScriptCalls::Mixer);

// Runs each command in turn; one that raises is reported as "line L: MESSAGE" on errors, and
// the script goes on.
void RunCommands(const std::vector<ScriptCommand>& commands, std::ostream& errors,
                 const std::function<void(const ScriptCommand&)>& execute);

// The bytes the device emits while the script runs: each run emits its length, played or silent.
uint64_t EmittedBytes(const std::vector<ScriptCommand>& commands);

}  // namespace sonomerge::tools
