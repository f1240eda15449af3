#include "classic_script_runner.h"

#include <algorithm>

#include "file_bytes.h"
#include "platform/offline_audio.h"
#include "platform/riff_file.h"

namespace sonomerge::tools {
namespace {

constexpr const char* NoticeClassName = "sonomerge-render notices";
// A long run is emitted in pieces of this many bytes, so that it never sits in memory whole.
constexpr uint32_t RunPieceBytes = 65536;

// The notice window's procedure is a plain function; one runner exists at a time.
ClassicScriptRunner* noticeTarget = nullptr;

platform::LRESULT noticeProcedure(platform::HWND window, uint32_t message, platform::WPARAM wParam,
                                  platform::LPARAM lParam) {
    if (message != platform::MM_WOM_DONE || noticeTarget == nullptr)
        return platform::DefWindowProc(window, message, wParam, lParam);
    noticeTarget->notice(static_cast<int32_t>(wParam), reinterpret_cast<const MixWave*>(lParam));
    return 0;
}

}  // namespace

ClassicScriptRunner::ClassicScriptRunner(hMixSession session, std::filesystem::path scriptFolder, std::ostream* log,
                                         Output output)
    : session_(session), scriptFolder_(std::move(scriptFolder)), log_(log), output_(std::move(output)) {
    platform::RegisterClass({NoticeClassName, &noticeProcedure});
    noticeWindow_ = platform::CreateWindow(NoticeClassName);
    noticeTarget = this;
}

ClassicScriptRunner::~ClassicScriptRunner() {
    try {
        endSession();
    } catch (const std::exception&) {
        // Nothing is left to report to: the output has been made.
    }
    platform::DestroyWindow(noticeWindow_);
    noticeTarget = nullptr;
}

void ClassicScriptRunner::run(const std::vector<ScriptCommand>& commands, std::ostream& errors) {
    RunCommands(commands, errors, [&](const ScriptCommand& command) { execute(command, errors); });
}

void ClassicScriptRunner::notice(int32_t channel, const MixWave* wave) {
    if (log_ == nullptr) return;
    const auto freed = freed_.find(wave);
    const auto found = loaded_.find(const_cast<MixWave*>(wave));
    const std::string name = freed != freed_.end() ? freed->second : found != loaded_.end() ? found->second : "?";
    *log_ << "notice " << platform::offline::elapsed() << " channel " << channel << " wave " << name << '\n';
}

void ClassicScriptRunner::execute(const ScriptCommand& command, std::ostream& errors) {
    using Kind = ScriptCommand::Kind;
    switch (command.kind) {
        case Kind::Activate:
            SonomergeActivate(session_, command.on);
            break;
        case Kind::Open:
            SonomergeOpenChannel(session_, command.channel, command.mode);
            break;
        case Kind::Flush:
            SonomergeFlushChannel(session_, command.channel, command.flags);
            break;
        case Kind::Close:
            SonomergeCloseChannel(session_, command.channel, command.flags);
            break;
        case Kind::Load:
            load(command, errors);
            break;
        case Kind::Play:
            play(command);
            break;
        case Kind::Free:
            free(command);
            break;
        case Kind::Run:
            // Pieces of time in a row play exactly as one: messages are dispatched between any two
            // bytes and after the last, so a run of 0 bytes dispatches what has been posted.
            for (uint32_t left = command.bytes;;) {
                const uint32_t piece = std::min(left, RunPieceBytes);
                output_(platform::offline::advance(piece));
                left -= piece;
                if (left == 0) break;
            }
            freed_.clear();  // every notice posted until now has been dispatched
            break;
        case Kind::End:
            endSession();
            break;
    }
}

void ClassicScriptRunner::load(const ScriptCommand& command, std::ostream& errors) {
    const std::filesystem::path path = scriptFolder_ / command.file;
    MixWave* wave = nullptr;
    if (command.memory) {
        const std::optional<std::string> image = ReadWholeFile(path);
        if (!image) {
            errors << "line " << command.line << ": cannot read " << path.string() << '\n';
            return;
        }
        platform::MMIOINFO memoryFile;
        memoryFile.fccIOProc = platform::FOURCC_MEM;
        memoryFile.pchBuffer = reinterpret_cast<const uint8_t*>(image->data());
        memoryFile.cchBuffer = static_cast<int32_t>(image->size());
        wave = SonomergeOpenWave(session_, &memoryFile, nullptr, OpenFromMemory);
    } else {
        wave = SonomergeOpenWave(session_, path.c_str(), nullptr, OpenFromFile);
    }
    waves_[command.name] = wave;
    loaded_[wave] = command.name;
}

void ClassicScriptRunner::play(const ScriptCommand& command) {
    MixPlayParams params;
    params.size = 24;
    params.session = session_;
    params.channel = command.channel;
    params.wave = wave(command.name);  // an unknown name plays nothing, and the mixer says so
    params.notifyWindow = command.notify ? noticeWindow_ : nullptr;
    params.flags = command.flags;
    params.loops = command.loops;
    SonomergePlay(&params);
}

void ClassicScriptRunner::free(const ScriptCommand& command) {
    MixWave* freed = wave(command.name);
    SonomergeFreeWave(session_, freed);
    waves_.erase(command.name);
    if (const auto found = loaded_.find(freed); found != loaded_.end()) {
        freed_[freed] = found->second;
        loaded_.erase(found);
    }
}

void ClassicScriptRunner::endSession() {
    if (session_ == nullptr) return;
    // Ending the session drops every play anyway, so freeing the waves first changes nothing
    // that can be heard; after the end nothing could free them.
    for (const auto& [wave, name] : loaded_) {
        SonomergeFreeWave(session_, wave);
        freed_[wave] = name;  // its notices may still be on their way
    }
    loaded_.clear();
    waves_.clear();
    const hMixSession ending = session_;
    session_ = nullptr;  // a later call names no session rather than a freed one
    SonomergeEndSession(ending);
}

MixWave* ClassicScriptRunner::wave(const std::string& name) const {
    const auto found = waves_.find(name);
    return found != waves_.end() ? found->second : nullptr;
}

}  // namespace sonomerge::tools
