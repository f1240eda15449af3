// The real game, copied with data of its own, started headless and stopped by a signal: the
// records it stores on the way out.

#include "case_names.h"
#include "game_process.h"

#include <gtest/gtest.h>

namespace game::test {
namespace {

using test::PrintTo;  // the case tables live in this unnamed namespace

constexpr std::string_view Roll = "\x82\xdc\x82\xbe\r\nend\r\n";
constexpr std::string_view DecoyRecords = "555\r\n55\r\n5\r\n";

struct StopCase {
    const char* name;
    int signalNumber;
    const char* before;
    const char* after;
};

const StopCase StopCases[] = {
    {"CountsTheStart", SIGTERM, "150\r\n3\r\n0\r\n", "150\r\n4\r\n0\r\n"},
    {"EmptyRecordsFile", SIGTERM, "", "0\r\n1\r\n0\r\n"},
    {"OnlyBestScore", SIGTERM, "7", "7\r\n1\r\n0\r\n"},
    {"NegativeBestScoreMeetsTheZeroScore", SIGTERM, "-5\r\n2\r\n1\r\n", "0\r\n3\r\n1\r\n"},
    {"Interrupt", SIGINT, "150\r\n3\r\n0\r\n", "150\r\n4\r\n0\r\n"},
    {"HangUp", SIGHUP, "150\r\n3\r\n0\r\n", "150\r\n4\r\n0\r\n"},
};

class GameStopTest : public ::testing::TestWithParam<StopCase> {
protected:
    GameStopTest()
    {
        WriteFileBytes(game_.datFile("roll.dat"), Roll);
        // The current directory plays no part: its dat/ must stay as it is.
        std::filesystem::create_directory(game_.workingFolder() / "dat");
        WriteFileBytes(game_.workingFolder() / "dat" / "my.dat", DecoyRecords);
        WriteFileBytes(game_.workingFolder() / "dat" / "roll.dat", Roll);
    }

    void expectDecoyUntouched() const
    {
        EXPECT_EQ(ReadFileBytes(game_.workingFolder() / "dat" / "my.dat"), DecoyRecords);
    }

    GameProcess game_;
};

TEST_P(GameStopTest, StoresTheRecordsAndEndsNormally)
{
    WriteFileBytes(game_.datFile("my.dat"), GetParam().before);

    game_.start();
    const ExitStatus status = game_.stop(GetParam().signalNumber);

    EXPECT_TRUE(status.exited && status.code == 0) << status.describe() << "\n" << game_.output();
    EXPECT_EQ(ReadFileBytes(game_.datFile("my.dat")), GetParam().after);
    expectDecoyUntouched();
}

INSTANTIATE_TEST_SUITE_P(GameProcess, GameStopTest, ::testing::ValuesIn(StopCases),
                         [](const auto& info) { return info.param.name; });

TEST_F(GameStopTest, MissingRollFileLeavesTheRecordsFileAlone)
{
    constexpr std::string_view stored = "150\r\n3\r\n1\r\n";
    WriteFileBytes(game_.datFile("my.dat"), stored);
    std::filesystem::remove(game_.datFile("roll.dat"));

    game_.start();
    const ExitStatus status = game_.stop();

    EXPECT_TRUE(status.exited && status.code == 0) << status.describe() << "\n" << game_.output();
    EXPECT_EQ(ReadFileBytes(game_.datFile("my.dat")), stored);
    expectDecoyUntouched();
}

}  // namespace
}  // namespace game::test
