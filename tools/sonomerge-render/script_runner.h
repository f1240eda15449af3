#pragma once
// Runs a parsed render script on an offline sonomerge::Mixer of its own.

#include <cstddef>
#include <filesystem>
#include <functional>
#include <list>
#include <map>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "render_script.h"
#include "sonomerge/mixer.h"

namespace sonomerge::tools {

class ScriptRunner {
public:
    // Receives the bytes the Mixer renders, in order, a piece at a time.
    using Output = std::function<void(std::span<const std::byte>)>;

    // Makes the Mixer (raising its Error); log (may be null) receives the completions.
    ScriptRunner(const MixerOptions& options, std::filesystem::path scriptFolder, std::ostream* log, Output output);
    ScriptRunner(const ScriptRunner&) = delete;
    ScriptRunner& operator=(const ScriptRunner&) = delete;

    SessionSettings settings() const { return settings_; }
    std::size_t frameBytes() const { return settings_.channels * settings_.bitsPerSample / 8; }
    // A Mixer call that raises is reported as "line L: MESSAGE" on errors; the script goes on.
    void run(const std::vector<ScriptCommand>& commands, std::ostream& errors);

private:
    void execute(const ScriptCommand& command, std::ostream& errors);
    void load(const ScriptCommand& command, std::ostream& errors);
    void play(const ScriptCommand& command);
    void free(const ScriptCommand& command);
    void render(uint32_t bytes);
    // Calls the Mixer on the channel, or on every channel but those that are that already.
    void onChannels(bool all, int channel, void (Mixer::*call)(int), Errc alreadyThat);
    Mixer& mixer();

    std::optional<Mixer> mixer_;  // none once the script has ended it
    SessionSettings settings_;
    std::filesystem::path scriptFolder_;
    std::ostream* log_;
    Output output_;
    // Every wave loaded; a later load may take a name over, the wave it named stays loaded.
    std::list<sonomerge::Wave> waves_;
    std::map<std::string, sonomerge::Wave*> names_;
};

}  // namespace sonomerge::tools
