// A render script as sonomerge-render runs it: parsed, then run against a fresh session on the
// offline device, with waves from a folder of small files (a.wav mono, s.wav stereo 16-bit,
// l.wav long enough to span blocks) loaded from file or through memory. Runs are bounded so
// that every input finishes quickly: each run at 64 KiB, all of them together at 1 MiB.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/offline_audio.h"
#include "render_script.h"
#include "script_runner.h"
#include "sonomerge/sonomerge.h"
#include "tests/mixer/wav_image.h"

namespace platform = sonomerge::platform;

namespace {

using namespace sonomerge;
using namespace sonomerge::tools;

constexpr uint32_t RunBytesMax = 1 << 16;
constexpr uint64_t TotalRunBytesMax = 1 << 20;

std::filesystem::path waveFolder;

void WriteWave(const std::string& name, const testing_support::Bytes& image) {
    std::ofstream(waveFolder / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(image.data()), std::streamsize(image.size()));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    std::string folder = "/tmp/render-script-fuzzer-XXXXXX";
    if (!mkdtemp(folder.data())) std::abort();
    setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
    waveFolder = folder;
    using testing_support::Pattern;
    using testing_support::WavImage;
    WriteWave("a.wav", WavImage({}, Pattern(300)));
    WriteWave("s.wav", WavImage({2, 22050, 16}, Pattern(800, 5)));
    WriteWave("l.wav", WavImage({}, Pattern(9000, 9)));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ScriptError error;
    auto commands = ParseScript(std::string(reinterpret_cast<const char*>(data), size), error);
    if (!commands) return 0;
    uint64_t total = 0;
    for (ScriptCommand& command : *commands) {
        if (command.kind != ScriptCommand::Kind::Run) continue;
        command.bytes = uint32_t(std::min<uint64_t>({command.bytes, RunBytesMax, TotalRunBytesMax - total}));
        total += command.bytes;
    }

    platform::offline::install();
    try {
        std::ostringstream log;
        std::ostringstream errors;
        ScriptRunner runner(SonomergeInitDefault(), waveFolder, &log, [](std::span<const uint8_t>) {});
        runner.run(*commands, errors);
    } catch (const ESonomergeError&) {
        // Only the session's creation raises out of here; the runner reports the rest per line.
    }
    platform::offline::uninstall();
    return 0;
}
