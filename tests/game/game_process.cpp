/*
 * Runs the game as a child process and collects what it prints. A constructor either lays out a
 * copy under the temporary root or adopts an existing folder. The setters then only store
 * settings, which start() reads, so a change made after start() waits for the next one. stop()
 * needs a started process, while signal() does nothing without one.
 */
#include "game_process.h"
#include "tests/support/build_folders.h"

#include <cstdlib>
#include <stdexcept>
#include <unistd.h>
#include <vector>

#include "tests/support/whole_files.h"

namespace game::test {

// root_ is declared first in the class, so its path exists when the two folders are derived from
// it. A data folder absent from the build becomes an empty one, so the copy has both dat and cg
// either way.
GameProcess::GameProcess() : gameFolder_(root_.path() / "game"), workingFolder_(root_.path() / "elsewhere") {
    const std::filesystem::path built = testing_support::BuiltProgramFolder();
    std::filesystem::create_directories(gameFolder_);
    std::filesystem::create_directories(workingFolder_);
    for (const char* program : {"pomlette", "pomlette-music.so"})
        std::filesystem::copy_file(built / program, gameFolder_ / program);
    for (const char* data : {"dat", "cg"}) {
        if (std::filesystem::is_directory(built / data))
            std::filesystem::copy(built / data, gameFolder_ / data, std::filesystem::copy_options::recursive);
        else
            std::filesystem::create_directory(gameFolder_ / data);
    }
}

GameProcess::GameProcess(const std::filesystem::path& gameFolder)
    : gameFolder_(gameFolder), workingFolder_(root_.path() / "elsewhere") {
    std::filesystem::create_directories(workingFolder_);
}

// Splits at the first equals sign, so "A=b=c" sets A to "b=c". A string without one names a
// variable with an empty value.
void GameProcess::setEnvironment(const std::string& variable) {
    const size_t equals = variable.find('=');
    environment_[variable.substr(0, equals)] = equals == std::string::npos ? "" : variable.substr(equals + 1);
}

void GameProcess::start() {
    const std::filesystem::path program = gameFolder_ / "pomlette";
    std::vector<std::string> command{program.string()};
    // Root passes permission checks through these two capabilities, so setpriv drops them before
    // it runs the game. Other users need no wrapper.
    if (obeyPermissions_ && ::geteuid() == 0)
        command.insert(command.begin(), {"/usr/bin/setpriv", "--bounding-set=-dac_override,-dac_read_search",
                                         "--inh-caps=-dac_override,-dac_read_search", "--"});
    const std::filesystem::path output = root_.path() / "output.txt";
    process_ = std::make_unique<testing_support::ChildProcess>(command, testing_support::ChildOptions()
                                                                            .withEnvironment(environment_)
                                                                            .withFolder(workingFolder_)
                                                                            .withOutput(output)
                                                                            .withErrors(output)
                                                                            .withFileSizeLimit(fileSizeLimit_));
    process_->waitUntilCatching(SIGTERM, program);
}

void GameProcess::signal(int signalNumber) {
    if (process_) process_->signal(signalNumber);
}

ExitStatus GameProcess::stop(int signalNumber) {
    if (!process_) throw std::logic_error("the game was never started");
    return process_->stop(signalNumber);
}

std::string GameProcess::output() const {
    // The file is absent until a start has opened it, and the result is then empty.
    const std::filesystem::path file = root_.path() / "output.txt";
    return std::filesystem::exists(file) ? testing_support::ReadFileBytes(file) : std::string();
}

}  // namespace game::test
