#pragma once
// Where the game's files are: its data (dat/ and cg/) and its records (my.dat). A game folder of
// its own holds both beside the program; a system install reads the shared, read-only data from
// its installed data folder and keeps each player's records in their own data folder. The current
// directory plays no part.

#include <QString>
#include <filesystem>
#include <string_view>

namespace game {

struct GameFolders {
    std::filesystem::path data;     // holds dat/ and cg/
    std::filesystem::path records;  // holds my.dat
    // The records are the player's own, apart from the data: their folder is made at the first
    // save, and a my.dat not made yet reads as no records.
    bool playersOwnRecords = false;
};

// A dat/ folder beside the program makes a game folder of its own, records in that dat/. Else the
// installed data folder, <program folder>/../share/games/pomlette, when it has a dat/, with the
// records in <player data home>/pomlette. With neither, the program's folder, whose missing files
// are then the ones reported.
GameFolders FindGameFolders(const std::filesystem::path& programFolder, const std::filesystem::path& playerDataHome);

// The player's data home: $XDG_DATA_HOME when it is an absolute path, else <home>/.local/share.
std::filesystem::path PlayerDataHome(const char* xdgDataHome, const char* home);

// The folder of the running executable.
const std::filesystem::path& ProgramFolder();

// The folders of this process, found at the first call from the executable's place and the
// environment, and kept: data and records never switch places while the game runs.
const GameFolders& TheGameFolders();

// <data>/dat
std::filesystem::path DatFolder();

// <data>/dat/<name>
std::filesystem::path DatFilePath(std::string_view name);

// <data>/cg/<name>
std::filesystem::path CgFilePath(std::string_view name);

// Makes the records folder and the folders above it that are missing, private to the player
// (mode 0700); throws GameDataError naming the folder that could not be made.
void MakeRecordsFolder(const std::filesystem::path& folder);

// A path as Qt takes it.
QString QtPath(const std::filesystem::path& path);

}  // namespace game
