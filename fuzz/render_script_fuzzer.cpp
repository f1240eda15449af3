// A render script in the classic entries' calls: parsed as sonomerge-render parses its own,
// then run command by command against a fresh classic session on the offline device, with
// waves from a folder of small files (a.wav mono, s.wav stereo 16-bit, l.wav long enough to
// span blocks, o.wav of one byte, c.wav a 16-bit click that converts to one byte, h.wav a
// stereo wave with a half frame at its end) loaded from file or through memory. A first line
// "# WORDS" picks the session: "stereo", "22" or "44" (the rate), "defer" (Remix=2), "device"
// (GoodWavePos=1), "blocks=N" (WaveBlocks). After every command, and while time runs on at the
// end for the plays left, the play checker holds the engine to its rules. Runs are bounded so
// that every input finishes quickly: each run at 64 KiB, all of them together at 1 MiB, and
// 64 KiB more at the end.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>

#include "classic_session.h"
#include "platform/offline_audio.h"
#include "play_checker.h"
#include "render_script.h"
#include "classic_script_runner.h"
#include "sonomerge/sonomerge.h"
#include "tests/support/whole_files.h"
#include "tests/support/temp_folder.h"
#include "tests/support/wav_builder.h"

namespace platform = sonomerge::platform;

namespace {

using namespace sonomerge;
using namespace sonomerge::tools;
using fuzzing::CheckedCall;

constexpr uint32_t RunBytesMax = 1 << 16;
constexpr uint64_t TotalRunBytesMax = 1 << 20;
constexpr uint32_t DrainBlockBytes = 4096;
constexpr uint32_t DrainBytesMax = 1 << 16;

std::filesystem::path waveFolder;

void WriteFile(const std::string& name, const std::string& text) {
    testing_support::WriteFileBytes(waveFolder / name, text);
}

void WriteWave(const std::string& name, const testing_support::Bytes& image) {
    WriteFile(name, std::string(image.begin(), image.end()));
}

// The session the first line asks for: its SONOMERGE.INI is written, its config returned.
SessionConfig SessionOf(const std::string& script) {
    SessionConfig config;
    std::string ini = "[default]\n";
    if (script.starts_with("#")) {
        std::istringstream words(script.substr(1, script.find('\n')));
        for (std::string word; words >> word;) {
            if (word == "stereo") {
                config.flags |= ConfigChannels;
                config.channelCount = 2;
            } else if (word == "22" || word == "44") {
                config.flags |= ConfigRate;
                config.rateCode = uint16_t(std::stoi(word));
            } else if (word == "defer") {
                ini += "Remix=2\n";
            } else if (word == "device") {
                ini += "GoodWavePos=1\n";
            } else if (word.starts_with("blocks=") && word.size() == 8) {
                ini += "WaveBlocks=" + word.substr(7) + "\n";
            }
        }
    }
    WriteFile("SONOMERGE.INI", ini);
    return config;
}

CheckedCall CallOf(const ScriptCommand& command) {
    using Kind = ScriptCommand::Kind;
    using Checked = CheckedCall::Kind;
    CheckedCall call;
    call.channel = command.channel;
    switch (command.kind) {
        case Kind::Run:
            call.kind = Checked::Run;
            call.bytes = command.bytes;
            break;
        case Kind::Play:
            call.kind = Checked::Play;
            call.wave = command.name;
            break;
        case Kind::Flush:
            call.kind = Checked::Flush;
            call.all = command.flags & ChannelAll;
            break;
        case Kind::Close:
            call.kind = Checked::Close;
            break;
        case Kind::Free:
            call.kind = Checked::Free;
            break;
        case Kind::End:
            call.kind = Checked::End;
            break;
        default:
            break;
    }
    return call;
}

// Hands the checker the notices the runner has logged since the last call.
class NoticeReader {
public:
    explicit NoticeReader(const std::ostringstream& log) : log_(log) {}
    void Pass(fuzzing::PlayChecker& checker) {
        const std::string text = log_.str();
        std::istringstream lines(text.substr(read_));
        read_ = text.size();
        std::string word, wave;
        uint64_t time = 0;
        int channel = 0;
        while (lines >> word >> time >> word >> channel >> word >> wave) checker.Notice(channel, wave, time);
    }

private:
    const std::ostringstream& log_;
    size_t read_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    static const testing_support::TempFolder folder;  // removed when the fuzzer ends
    setenv("XDG_CONFIG_HOME", folder.path().c_str(), 1);
    waveFolder = folder.path();
    using testing_support::Pattern;
    using testing_support::WavImage;
    WriteWave("a.wav", WavImage({}, Pattern(300)));
    WriteWave("s.wav", WavImage({2, 22050, 16}, Pattern(800, 5)));
    WriteWave("l.wav", WavImage({}, Pattern(9000, 9)));
    WriteWave("o.wav", WavImage({}, {200}));
    WriteWave("c.wav", WavImage({1, 44100, 16}, {0, 0x40, 0, 0x40, 0, 0x40, 0, 0x40}));
    WriteWave("h.wav", WavImage({.channels = 2}, {50, 200, 50, 200, 50}));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string script(reinterpret_cast<const char*>(data), size);
    ScriptError error;
    auto commands = ParseScript(script, error, ScriptCalls::Classic);
    if (!commands) return 0;
    uint64_t total = 0;
    for (ScriptCommand& command : *commands) {
        if (command.kind != ScriptCommand::Kind::Run) continue;
        command.bytes = uint32_t(std::min<uint64_t>({command.bytes, RunBytesMax, TotalRunBytesMax - total}));
        total += command.bytes;
    }
    // At the end time runs on in blocks, so that the plays left can end, then for no time at
    // all: the last notices come in.
    ScriptCommand drain;
    drain.kind = ScriptCommand::Kind::Run;
    drain.bytes = DrainBlockBytes;
    ScriptCommand dispatch;
    dispatch.kind = ScriptCommand::Kind::Run;

    const SessionConfig config = SessionOf(script);
    platform::offline::install();
    try {
        std::ostringstream log;
        std::ostringstream errors;
        ClassicScriptRunner runner(SonomergeInit(&config), waveFolder, &log, [](std::span<const uint8_t>) {});
        fuzzing::PlayChecker checker(&ClassicSession);
        NoticeReader notices(log);
        const auto execute = [&](const ScriptCommand& command) {
            const size_t reported = errors.str().size();
            checker.Before();
            runner.run({command}, errors);
            notices.Pass(checker);
            CheckedCall call = CallOf(command);
            call.failed = errors.str().size() != reported;
            checker.After(call);
        };
        for (const ScriptCommand& command : *commands) execute(command);
        for (uint32_t drained = 0; drained < DrainBytesMax && checker.HoldsAPlayThatCanEnd();
             drained += DrainBlockBytes)
            execute(drain);
        execute(dispatch);
        checker.Finish();
    } catch (const ESonomergeError&) {
        // Only the session's creation raises out of here; the runner reports the rest per line.
    }
    platform::offline::uninstall();
    return 0;
}
