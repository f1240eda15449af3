#pragma once
// The built game copied into a temporary folder with data of its own, run headless and stopped
// with a signal the way a terminal or a logout stops it.

#include "temp_folder.h"

#include <csignal>
#include <filesystem>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace game::test {

struct ExitStatus {
    bool exited = false;  // false: ended by a signal
    int code = -1;        // exit code, or the signal that ended it
    std::string describe() const;
};

class GameProcess {
public:
    // Copies $POMLETTE_BIN_DIR/pomlette with its music module, and the dat/ and cg/ beside it when
    // there are any.
    GameProcess();
    // Another copy started from an existing game folder, on its records: nothing is copied.
    explicit GameProcess(const std::filesystem::path& gameFolder);
    GameProcess(const GameProcess&) = delete;
    GameProcess& operator=(const GameProcess&) = delete;
    ~GameProcess();  // kills a game still running

    // The copy: <folder>/pomlette, <folder>/dat, <folder>/cg.
    const std::filesystem::path& folder() const { return gameFolder_; }
    std::filesystem::path datFile(std::string_view name) const { return gameFolder_ / "dat" / name; }
    // The current directory the game runs in, outside its own folder.
    const std::filesystem::path& workingFolder() const { return workingFolder_; }

    // Environment variables ("NAME=value") for the next start, over the headless ones.
    void setEnvironment(std::string variable);
    // The SDL audio driver the game is started with; "dummy" unless set.
    void setAudioDriver(const std::string& driver) { setEnvironment("SDL_AUDIODRIVER=" + driver); }
    // Files the next start writes may not grow past this many bytes; writes beyond fail (EFBIG).
    void setFileSizeLimit(unsigned long bytes);

    // The next start obeys the permission bits of files and folders even when the tests run as
    // root (through setpriv, without the capabilities that override them).
    void obeyPermissions() { obeyPermissions_ = true; }

    // Starts the copy headless and returns once it has installed its SIGTERM handler. The game
    // keeps a stop that comes that early and acts on it once its event loop runs, that is once
    // its main window is up, so nothing else needs waiting for.
    void start();

    // The running game's process id, -1 once it has ended.
    pid_t pid() const { return pid_; }

    // Sends the signal and returns at once.
    void signal(int signalNumber);
    // Whether the game has ended (it is reaped then; stop() still tells how).
    bool ended() { return hasExited(); }

    // Sends the signal, waits for the end and returns how the game ended.
    ExitStatus stop(int signalNumber = SIGTERM);

    // What the game printed.
    std::string output() const;

private:
    bool hasExited();
    void waitUntilListening();
    ExitStatus waitForExit();

    TempFolder root_;
    std::filesystem::path gameFolder_;
    std::filesystem::path workingFolder_;
    std::vector<std::string> extraEnvironment_;
    unsigned long fileSizeLimit_ = 0;
    bool obeyPermissions_ = false;
    pid_t pid_ = -1;
    int waitStatus_ = 0;
};

}  // namespace game::test
