/*
 * Decides once per process where the data is read and the records are kept, then builds file paths
 * from that answer. The executable's folder and two environment variables pass through
 * PlayerDataHome and FindGameFolders, and TheGameFolders keeps the result for the path functions
 * below it.
 */
#include "program_folder.h"

#include "game_data_error.h"

#include <cerrno>
#include <cstdlib>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace game {
namespace {

// The login's home folder when HOME is not set.
std::filesystem::path AccountHome() {
    // getpwuid hands out storage that a later call may overwrite, so pw_dir is copied into the
    // returned path at once.
    const passwd* account = ::getpwuid(::getuid());
    return account && account->pw_dir ? account->pw_dir : "/";
}

}  // namespace

GameFolders FindGameFolders(const std::filesystem::path& programFolder, const std::filesystem::path& playerDataHome) {
    // A program in /usr/bin gives /usr/share/games/pomlette: the ".." is removed as text, without
    // following links.
    const std::filesystem::path installed = (programFolder / POMLETTE_INSTALLED_DATA_FROM_PROGRAM).lexically_normal();
    // A folder that cannot be looked at counts as none.
    std::error_code error;
    if (!std::filesystem::is_directory(programFolder / "dat", error) &&
        std::filesystem::is_directory(installed / "dat", error))
        return {installed, playerDataHome / "pomlette", true};
    return {programFolder, programFolder / "dat", false};
}

std::filesystem::path PlayerDataHome(const char* xdgDataHome, const char* home) {
    // A relative XDG_DATA_HOME is not valid and is ignored.
    if (xdgDataHome && xdgDataHome[0] == '/') return xdgDataHome;
    const std::filesystem::path homeFolder = home && home[0] ? std::filesystem::path(home) : AccountHome();
    return homeFolder / ".local" / "share";
}

const std::filesystem::path& ProgramFolder() {
    // read_symlink throws when the link cannot be read; the static then stays unset and the next
    // call tries again.
    static const std::filesystem::path folder = std::filesystem::read_symlink("/proc/self/exe").parent_path();
    return folder;
}

const GameFolders& TheGameFolders() {
    static const GameFolders folders =
        FindGameFolders(ProgramFolder(), PlayerDataHome(std::getenv("XDG_DATA_HOME"), std::getenv("HOME")));
    return folders;
}

std::filesystem::path DatFolder() { return TheGameFolders().data / "dat"; }

std::filesystem::path DatFilePath(std::string_view name) { return DatFolder() / name; }

std::filesystem::path CgFilePath(std::string_view name) { return TheGameFolders().data / "cg" / name; }

void MakeRecordsFolder(const std::filesystem::path& folder) {
    std::error_code error;
    if (folder.empty() || std::filesystem::is_directory(folder, error)) return;
    MakeRecordsFolder(folder.parent_path());
    // EEXIST passes because another process may make the folder after the check above.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) throw GameDataError::fromErrno(folder, errno);
}

QString QtPath(const std::filesystem::path& path) { return QString::fromStdString(path.string()); }

}  // namespace game
