/*
 * Keeps the score, the stored counters and the roll text as globals and moves them between memory
 * and the data files. LoadGameData and SaveGameData list the stored values in the same order, the
 * line order of my.dat, so the two lists must change together. Score itself is not stored; it
 * counts only once ApplyBestScoreRule has copied it to BestScore.
 */
#include "records.h"

#include "data_file_io.h"
#include "data_file_reader.h"
#include "records_file.h"

#include <optional>

namespace game {

int32_t Score = 0;
int32_t BestScore = 0;
int32_t PlayCount = 0;
int32_t SecretUnlocked = 0;
RollTable RollLines;

void LoadGameData(const std::filesystem::path& datFolder, const std::filesystem::path& recordsFolder,
                  MissingRecords missing) {
    {
        DataFileReader roll(datFolder / "roll.dat");
        RollLines = ParseRollLines(roll);
    }

    const std::filesystem::path recordsFile = recordsFolder / "my.dat";
    // A my.dat not made yet reads as an empty one; one that cannot be looked at is read, and fails.
    std::error_code error;
    // The link itself is examined, so a dangling my.dat link is not taken for a missing file.
    const auto type = std::filesystem::symlink_status(recordsFile, error).type();
    const bool notMadeYet = missing == MissingRecords::ReadAsZeros && type == std::filesystem::file_type::not_found;
    std::optional<DataFileReader> records;
    if (notMadeYet)
        records.emplace(std::string_view());
    else
        records.emplace(recordsFile);
    ParseStoredValues(*records, {&BestScore, &PlayCount, &SecretUnlocked});
}

void RemoveUnfinishedSaves(const std::filesystem::path& recordsFolder) {
    RemoveLeftoverTemporaries(recordsFolder / "my.dat");
}

void SaveGameData(const std::filesystem::path& recordsFolder) {
    ReplaceDataFile(recordsFolder / "my.dat", FormatStoredValues({BestScore, PlayCount, SecretUnlocked}));
}

void ApplyBestScoreRule() {
    if (Score > BestScore) BestScore = Score;
}

// Signed overflow is undefined, unsigned addition wraps.
void CountOneMore(int32_t& counter) { counter = static_cast<int32_t>(static_cast<uint32_t>(counter) + 1u); }

void ResetStoredRecords() {
    SecretUnlocked = 0;
    BestScore = 0;
    PlayCount = 0;
}

}  // namespace game
