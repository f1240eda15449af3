#pragma once
// The built game copied into a temporary folder with data of its own, run headless and stopped
// with a signal the way a terminal or a logout stops it.

#include "tests/support/child_process.h"
#include "tests/support/temp_folder.h"

#include <csignal>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace game::test {

using testing_support::ExitStatus;
using testing_support::TempFolder;

class GameProcess {
public:
    // Copies $POMLETTE_BIN_DIR/pomlette with its music module, and the dat/ and cg/ beside it when
    // there are any.
    GameProcess();
    // Another copy started from an existing game folder, on its records: nothing is copied.
    explicit GameProcess(const std::filesystem::path& gameFolder);
    GameProcess(const GameProcess&) = delete;
    GameProcess& operator=(const GameProcess&) = delete;

    // The copy: <folder>/pomlette, <folder>/dat, <folder>/cg.
    const std::filesystem::path& folder() const { return gameFolder_; }
    std::filesystem::path datFile(std::string_view name) const { return gameFolder_ / "dat" / name; }
    // The current directory the game runs in, outside its own folder.
    const std::filesystem::path& workingFolder() const { return workingFolder_; }

    // Environment variables ("NAME=value") for the next start, over the headless ones.
    void setEnvironment(const std::string& variable);
    // The SDL audio driver the game is started with; "dummy" unless set.
    void setAudioDriver(const std::string& driver) { setEnvironment("SDL_AUDIODRIVER=" + driver); }
    // Files the next start writes may not grow past this many bytes; writes beyond fail (EFBIG).
    void setFileSizeLimit(unsigned long bytes) { fileSizeLimit_ = bytes; }

    // The next start obeys the permission bits of files and folders even when the tests run as
    // root (through setpriv, without the capabilities that override them).
    void obeyPermissions() { obeyPermissions_ = true; }

    // Starts the copy headless and returns once it has installed its SIGTERM handler. The game
    // keeps a stop that comes that early and acts on it once its event loop runs, that is once
    // its main window is up, so nothing else needs waiting for.
    void start();

    // The running game's process id, -1 once it has ended.
    pid_t pid() const { return process_ ? process_->pid() : -1; }

    // Sends the signal and returns at once.
    void signal(int signalNumber);
    // Whether the game has ended (it is reaped then; stop() still tells how).
    bool ended() { return !process_ || process_->ended(); }

    // Sends the signal, waits for the end and returns how the game ended.
    ExitStatus stop(int signalNumber = SIGTERM);

    // What the game printed.
    std::string output() const;

private:
    TempFolder root_;
    std::filesystem::path gameFolder_;
    std::filesystem::path workingFolder_;
    std::map<std::string, std::string> environment_{{"QT_QPA_PLATFORM", "offscreen"}, {"SDL_AUDIODRIVER", "dummy"}};
    unsigned long fileSizeLimit_ = 0;
    bool obeyPermissions_ = false;
    std::unique_ptr<testing_support::ChildProcess> process_;
};

}  // namespace game::test
