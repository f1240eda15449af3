#include "records.h"

#include "data_file_io.h"
#include "data_file_reader.h"
#include "records_file.h"

namespace game {

int32_t Score = 0;
int32_t BestScore = 0;
int32_t PlayCount = 0;
int32_t SecretUnlocked = 0;
RollTable RollLines;

void LoadGameData(const std::filesystem::path& datFolder)
{
    {
        DataFileReader roll(datFolder / "roll.dat");
        RollLines = ParseRollLines(roll);
    }
    DataFileReader records(datFolder / "my.dat");
    ParseStoredValues(records, {&BestScore, &PlayCount, &SecretUnlocked});
}

void SaveGameData(const std::filesystem::path& datFolder)
{
    ReplaceDataFile(datFolder / "my.dat", FormatStoredValues({BestScore, PlayCount, SecretUnlocked}));
}

void ApplyBestScoreRule()
{
    if (Score > BestScore)
        BestScore = Score;
}

void ResetStoredRecords()
{
    SecretUnlocked = 0;
    BestScore = 0;
    PlayCount = 0;
}

}  // namespace game
