#pragma once
// Runs a parsed render script of classic calls against a session on the offline device: the
// render script fuzzer's runner.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <span>
#include <ostream>
#include <string>
#include <vector>

#include "render_script.h"
#include "sonomerge/sonomerge.h"

namespace sonomerge::tools {

class ClassicScriptRunner {
public:
    // Receives the bytes the device emits, in order, a piece at a time.
    using Output = std::function<void(std::span<const uint8_t>)>;

    // Takes over the session; log (may be null) receives the finished-play notices.
    ClassicScriptRunner(hMixSession session, std::filesystem::path scriptFolder, std::ostream* log, Output output);
    // Frees what the script left loaded and ends the session unless the script did.
    ~ClassicScriptRunner();
    ClassicScriptRunner(const ClassicScriptRunner&) = delete;
    ClassicScriptRunner& operator=(const ClassicScriptRunner&) = delete;

    // A mixer call that raises is reported as "line L: MESSAGE" on errors; the script goes on.
    void run(const std::vector<ScriptCommand>& commands, std::ostream& errors);
    void notice(int32_t channel, const MixWave* wave);

private:
    void execute(const ScriptCommand& command, std::ostream& errors);
    void load(const ScriptCommand& command, std::ostream& errors);
    void play(const ScriptCommand& command);
    void free(const ScriptCommand& command);
    void endSession();
    MixWave* wave(const std::string& name) const;

    hMixSession session_;  // null once the script has ended it
    std::filesystem::path scriptFolder_;
    std::ostream* log_;
    platform::HWND noticeWindow_ = nullptr;
    std::map<std::string, MixWave*> waves_;
    // Every wave still loaded, with the name it was loaded under (a later load may take
    // the name over, the wave stays loaded).
    std::map<MixWave*, std::string> loaded_;
    // Waves freed since the last run, by name: a notice posted before the free is dispatched
    // in the next run, and names the freed wave (whose address a new load may have taken).
    std::map<const MixWave*, std::string> freed_;
    Output output_;
};

}  // namespace sonomerge::tools
