// Writing my.dat: its exact bytes, the atomic replace, and the rules that change the records.

#include "records_fixture.h"
#include "save_in_child.h"

#include <limits>

namespace game::test {
namespace {

using test::PrintTo;  // the case tables live in this unnamed namespace

constexpr int32_t Max = std::numeric_limits<int32_t>::max();
constexpr int32_t Min = std::numeric_limits<int32_t>::min();

// --- bytes written and read back ------------------------------------------------------------

struct SaveCase {
    const char* name;
    StoredRecords records;
    const char* bytes;
};

// Every number is written in decimal with CR LF after it, the last one included, so {150, 4, 0}
// gives three complete lines. Extremes covers the whole signed 32-bit range, and its -1 shows that
// the third value is stored as a number, not as a flag.
const SaveCase SaveCases[] = {
    {"AfterOneStart", {150, 4, 0}, "150\r\n4\r\n0\r\n"},
    {"Zeros", {0, 0, 0}, "0\r\n0\r\n0\r\n"},
    {"FirstStart", {0, 1, 0}, "0\r\n1\r\n0\r\n"},
    {"NegativeBestScore", {-150, 2, 1}, "-150\r\n2\r\n1\r\n"},
    {"Extremes", {Min, Max, -1}, "-2147483648\r\n2147483647\r\n-1\r\n"},
};

class SaveBytesTest : public RecordsFixture, public ::testing::TestWithParam<SaveCase> {};

TEST_P(SaveBytesTest, WritesThreeDecimalLinesThatReadBack) {
    writeDatFile("roll.dat", "end\r\n");
    // No case stores 1, 2, 3, so a save that left the old file in place would fail the byte
    // comparison.
    writeDatFile("my.dat", "1\r\n2\r\n3\r\n");
    SetStoredRecords(GetParam().records);

    SaveGameData(datFolder());
    EXPECT_EQ(readDatFile("my.dat"), GetParam().bytes);
    // A temporary file left over from the replace would show up here as a third name.
    EXPECT_EQ(FileNamesIn(datFolder()), (std::vector<std::string>{"my.dat", "roll.dat"}));

    // Overwrites the records in memory, so the last comparison tests what LoadGameData read, not
    // what was set above.
    SetStoredRecords({Untouched, Untouched, Untouched});
    LoadGameData(datFolder(), datFolder(), MissingRecords::Fail);
    EXPECT_EQ(CurrentStoredRecords(), GetParam().records);
}

INSTANTIATE_TEST_SUITE_P(RecordsFile, SaveBytesTest, ::testing::ValuesIn(SaveCases),
                         [](const auto& info) { return info.param.name; });

// RecordsFixture is no gtest class itself, so it is paired with Test here and with TestWithParam
// in the parameterised classes.
class SaveTest : public RecordsFixture, public ::testing::Test {};

TEST_F(SaveTest, CreatesMissingFile) {
    SetStoredRecords({7, 1, 0});
    SaveGameData(datFolder());
    EXPECT_EQ(readDatFile("my.dat"), "7\r\n1\r\n0\r\n");
}

TEST_F(SaveTest, KeepsThePermissionsOfTheOldFile) {
    writeDatFile("my.dat", "1\r\n2\r\n3\r\n");
    // A new file gets 0644 under the common umask 022, so a replacement that did not take over the
    // old mode would be noticed.
    std::filesystem::permissions(datFile("my.dat"), std::filesystem::perms(0640));

    SaveGameData(datFolder());

    EXPECT_EQ(std::filesystem::status(datFile("my.dat")).permissions(), std::filesystem::perms(0640));
}

// --- a failed save keeps the old file -------------------------------------------------------

constexpr std::string_view OldBytes = "120\r\n5\r\n1\r\n";

enum class Obstacle { RecordsIsFolder, NoDatFolder, FileSizeLimit };

struct FailedSaveCase {
    const char* name;
    Obstacle obstacle;
};

class FailedSaveTest : public RecordsFixture, public ::testing::TestWithParam<FailedSaveCase> {};

TEST_P(FailedSaveTest, ThrowsAndLeavesTheOldFileAlone) {
    // Three times 999999 with line ends makes 24 bytes, well past the limit of 4 in the
    // FileSizeLimit case, and differs from OldBytes, so a save that got through would show.
    SetStoredRecords({999999, 999999, 999999});
    switch (GetParam().obstacle) {
        case Obstacle::RecordsIsFolder:
            std::filesystem::create_directory(datFile("my.dat"));
            EXPECT_THROW(SaveGameData(datFolder()), GameDataError);
            EXPECT_TRUE(std::filesystem::is_directory(datFile("my.dat")));
            EXPECT_EQ(FileNamesIn(datFolder()), (std::vector<std::string>{"my.dat"}));
            break;
        case Obstacle::NoDatFolder:
            // remove deletes a folder only while it is empty, so this case must not write a file
            // first.
            std::filesystem::remove(datFolder());
            EXPECT_THROW(SaveGameData(datFolder()), GameDataError);
            EXPECT_FALSE(std::filesystem::exists(datFolder()));
            break;
        case Obstacle::FileSizeLimit:
            writeDatFile("my.dat", OldBytes);
            // The limit would also bind later writes of this process, so a forked child takes it
            // on. The child inherits the records set above with the rest of the memory.
            EXPECT_EQ(SaveInChild(datFolder(), {.fileSizeLimit = 4}), SaveOutcome::Failed);
            EXPECT_EQ(readDatFile("my.dat"), OldBytes);
            EXPECT_EQ(FileNamesIn(datFolder()), (std::vector<std::string>{"my.dat"}));
            break;
    }
}

INSTANTIATE_TEST_SUITE_P(RecordsFile, FailedSaveTest,
                         ::testing::Values(FailedSaveCase{"RecordsIsFolder", Obstacle::RecordsIsFolder},
                                           FailedSaveCase{"NoDatFolder", Obstacle::NoDatFolder},
                                           FailedSaveCase{"FileSizeLimit", Obstacle::FileSizeLimit}),
                         [](const auto& info) { return info.param.name; });

// A folder in the place of my.dat forces the error, which has to name my.dat itself and not a
// helper file. The text between the prefix and the path is left open.
TEST_F(SaveTest, ErrorNamesTheRecordsFile) {
    std::filesystem::create_directory(datFile("my.dat"));
    try {
        SaveGameData(datFolder());
        FAIL() << "no error";
    } catch (const GameDataError& error) {
        EXPECT_EQ(error.file(), datFile("my.dat"));
        EXPECT_TRUE(std::string(error.what()).starts_with("I/O error ")) << error.what();
        EXPECT_TRUE(std::string(error.what()).ends_with(datFile("my.dat").string())) << error.what();
    }
}

// --- best-score rule and reset --------------------------------------------------------------

struct BestScoreCase {
    const char* name;
    int32_t score, best, expected;
};

class BestScoreRuleTest : public ::testing::TestWithParam<BestScoreCase> {};

// The rule works on the globals Score and BestScore, so each case sets both first. 151 against 150
// gives 151, 20 leaves 150, and 0 replaces -5 because a negative best is compared like any other
// number.
TEST_P(BestScoreRuleTest, RaisesOnlyWhenGreater) {
    Score = GetParam().score;
    BestScore = GetParam().best;
    ApplyBestScoreRule();
    EXPECT_EQ(BestScore, GetParam().expected);
    EXPECT_EQ(Score, GetParam().score);
}

INSTANTIATE_TEST_SUITE_P(Records, BestScoreRuleTest,
                         ::testing::Values(BestScoreCase{"Equal", 150, 150, 150},
                                           BestScoreCase{"OneGreater", 151, 150, 151},
                                           BestScoreCase{"Smaller", 20, 150, 150},
                                           BestScoreCase{"ZeroOverNegative", 0, -5, 0},
                                           BestScoreCase{"NegativeBelowZero", -10, 0, 0}),
                         [](const auto& info) { return info.param.name; });

TEST_F(SaveTest, ResetThenCloseStoresZerosAndTheScoreGainedAfterwards) {
    writeDatFile("my.dat", OldBytes);
    SetStoredRecords({120, 5, 1});
    Score = 0;

    // The reset reaches memory only; my.dat keeps its old bytes until the next save.
    ResetStoredRecords();
    EXPECT_EQ(CurrentStoredRecords(), (StoredRecords{0, 0, 0}));
    EXPECT_EQ(readDatFile("my.dat"), OldBytes);

    // 30 beats the best of 0 left by the reset, so the save writes 30, 0 and 0, and the earlier
    // 120 must not come back.
    Score = 30;
    ApplyBestScoreRule();
    SaveGameData(datFolder());
    EXPECT_EQ(readDatFile("my.dat"), "30\r\n0\r\n0\r\n");
}

}  // namespace
}  // namespace game::test
