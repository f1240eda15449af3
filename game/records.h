#pragma once
// The game's process-wide records and the two data files that hold them.

#include "game_data_error.h"
#include "roll_file.h"

#include <cstdint>
#include <filesystem>

namespace game {

extern int32_t Score;           // points of the current story run
extern int32_t BestScore;       // my.dat line 1
extern int32_t PlayCount;       // my.dat line 2: program starts
extern int32_t SecretUnlocked;  // my.dat line 3: finished runs; not 0 unlocks the secret start
extern RollTable RollLines;     // roll.dat, bytes as read

// What a records folder without my.dat means.
enum class MissingRecords {
    Fail,         // a game folder of its own comes with its my.dat
    ReadAsZeros,  // a player's own records folder before the first save
};

// Reads datFolder/roll.dat into RollLines, then recordsFolder/my.dat into the three stored
// records. Throws GameDataError; when roll.dat fails, my.dat is not read.
void LoadGameData(const std::filesystem::path& datFolder, const std::filesystem::path& recordsFolder,
                  MissingRecords missing);

// Removes the temporary files of saves of recordsFolder/my.dat that were killed midway.
void RemoveUnfinishedSaves(const std::filesystem::path& recordsFolder);

// Replaces recordsFolder/my.dat atomically with the three stored records; throws GameDataError and
// then leaves the old file as it was.
void SaveGameData(const std::filesystem::path& recordsFolder);

// When Score is greater than BestScore, BestScore takes its value.
void ApplyBestScoreRule();

// Adds 1 to a counter; past 2147483647 it wraps to -2147483648, as 32-bit counters always have.
void CountOneMore(int32_t& counter);

// Zeroes SecretUnlocked, BestScore and PlayCount; the zeros reach my.dat at the next save.
void ResetStoredRecords();

}  // namespace game
