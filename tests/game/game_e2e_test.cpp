// The real game, copied with data of its own, started headless and stopped by a signal: the
// records it stores on the way out.

#include "case_names.h"
#include "tests/support/whole_files.h"
#include "game_process.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace game::test {

using testing_support::ReadFileBytes;
using testing_support::WriteFileBytes;

namespace {

using test::PrintTo;  // the case tables live in this unnamed namespace

// A short roll closed by its "end" line. The game needs the file: without it a start is not
// counted, as MissingRollFileLeavesTheRecordsFileAlone shows.
constexpr std::string_view Roll = "\x82\xdc\x82\xbe\r\nend\r\n";
// Numbers that no case expects, so records read from the current directory by mistake would show
// up in the result.
constexpr std::string_view DecoyRecords = "555\r\n55\r\n5\r\n";

struct StopCase {
    const char* name;
    int signalNumber;
    const char* before;
    const char* after;
};

// Each file holds best score, start count and finished runs, and each start adds one to the
// second. Lines that are missing count as 0: "7" alone becomes 7, 1, 0. A best score of -5 loses
// to the score of 0 of a game in which nothing was played.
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
    GameStopTest() {
        WriteFileBytes(game_.datFile("roll.dat"), Roll);
        // The current directory plays no part: its dat/ must stay as it is.
        std::filesystem::create_directory(game_.workingFolder() / "dat");
        WriteFileBytes(game_.workingFolder() / "dat" / "my.dat", DecoyRecords);
        WriteFileBytes(game_.workingFolder() / "dat" / "roll.dat", Roll);
    }

    void expectDecoyUntouched() const {
        EXPECT_EQ(ReadFileBytes(game_.workingFolder() / "dat" / "my.dat"), DecoyRecords);
    }

    GameProcess game_;
};

TEST_P(GameStopTest, StoresTheRecordsAndEndsNormally) {
    WriteFileBytes(game_.datFile("my.dat"), GetParam().before);

    game_.start();
    const ExitStatus status = game_.stop(GetParam().signalNumber);

    // A process killed by the signal itself would not count as exited; the game has to catch the
    // signal and leave by its normal way out.
    EXPECT_TRUE(status.exited && status.code == 0) << status.describe() << "\n" << game_.output();
    EXPECT_EQ(ReadFileBytes(game_.datFile("my.dat")), GetParam().after);
    expectDecoyUntouched();
}

INSTANTIATE_TEST_SUITE_P(GameProcess, GameStopTest, ::testing::ValuesIn(StopCases),
                         [](const auto& info) { return info.param.name; });

TEST_F(GameStopTest, MissingRollFileLeavesTheRecordsFileAlone) {
    constexpr std::string_view stored = "150\r\n3\r\n1\r\n";
    WriteFileBytes(game_.datFile("my.dat"), stored);
    // The constructor wrote this file for the other tests.
    std::filesystem::remove(game_.datFile("roll.dat"));

    game_.start();
    const ExitStatus status = game_.stop();

    EXPECT_TRUE(status.exited && status.code == 0) << status.describe() << "\n" << game_.output();
    EXPECT_EQ(ReadFileBytes(game_.datFile("my.dat")), stored);
    expectDecoyUntouched();
}

// --- one copy at a time on the same records ------------------------------------------------

constexpr std::string_view Stored = "150\r\n3\r\n0\r\n";
constexpr std::string_view StoredAfterOneStart = "150\r\n4\r\n0\r\n";

// Asks every 10 ms until the condition holds or the limit is over. The condition is tested before
// the clock, so one that comes true during the last sleep still counts. The steady clock keeps
// changes of the system time out of the limit.
template <class Condition>
bool Within(std::chrono::seconds limit, Condition condition) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

class OneCopyTest : public ::testing::Test {
protected:
    OneCopyTest() {
        WriteFileBytes(game_.datFile("roll.dat"), Roll);
        WriteFileBytes(game_.datFile("my.dat"), Stored);
        std::filesystem::create_directory(runtimeFolder());
        std::filesystem::permissions(runtimeFolder(), std::filesystem::perms::owner_all);
        // A runtime folder of the test's own keeps locks of other games on the machine out of
        // locked().
        game_.setEnvironment("XDG_RUNTIME_DIR=" + runtimeFolder().string());
    }

    std::filesystem::path runtimeFolder() const { return game_.workingFolder() / "runtime"; }

    // Beside the records, or in the runtime folder when the records' folder takes no new file.
    bool locked() const {
        if (std::filesystem::exists(game_.datFile("my.dat.lock"))) return true;
        for (const auto& entry : std::filesystem::directory_iterator(runtimeFolder()))
            if (entry.path().filename().string().starts_with("pomlette-")) return true;
        return false;
    }

    // The first copy, once it holds the records.
    void startFirstCopy() {
        game_.start();
        // Waits for the lock and not for a fixed time: a second copy started earlier could get the
        // records first.
        ASSERT_TRUE(Within(std::chrono::seconds(30), [&] { return locked(); })) << game_.output();
    }

    GameProcess game_;
};

struct SecondCopyCase {
    const char* name;
    bool readOnlyDatFolder;
};

class SecondCopyTest : public OneCopyTest, public ::testing::WithParamInterface<SecondCopyCase> {
protected:
    // Runs before game_ is destroyed, so the folder is writable again by then; entries cannot be
    // deleted from a folder without write permission.
    ~SecondCopyTest() override { std::filesystem::permissions(game_.folder() / "dat", std::filesystem::perms(0755)); }
};

TEST_P(SecondCopyTest, SaysSoAndLeavesTheRecordsAlone) {
    GameProcess second(game_.folder());
    // Both copies need the same runtime folder, or the second would not find a lock that the first
    // had to put there.
    second.setEnvironment("XDG_RUNTIME_DIR=" + runtimeFolder().string());
    if (GetParam().readOnlyDatFolder) {
        std::filesystem::permissions(game_.folder() / "dat", std::filesystem::perms(0555));
        // Root may write in a folder whatever its mode says, so under root the 0555 above would
        // count for nothing without this.
        game_.obeyPermissions();
        second.obeyPermissions();
    }
    startFirstCopy();
    // The time of writing also gives away a second copy that writes the same bytes back, which
    // comparing the content would miss.
    const auto writtenAt = std::filesystem::last_write_time(game_.datFile("my.dat"));

    second.start();
    // Its box waits for the player; a stop dismisses it as it dismisses any box.
    ASSERT_TRUE(Within(std::chrono::seconds(30), [&] {
        return second.output().find("another copy") != std::string::npos;
    })) << second.output();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    // A copy that only printed its message and went would have ended within the 200 ms.
    EXPECT_FALSE(second.ended()) << "no box held the second copy";
    const ExitStatus secondStatus = second.stop();
    EXPECT_TRUE(secondStatus.exited && secondStatus.code == 1) << secondStatus.describe() << "\n" << second.output();
    EXPECT_EQ(ReadFileBytes(game_.datFile("my.dat")), Stored);
    EXPECT_EQ(std::filesystem::last_write_time(game_.datFile("my.dat")), writtenAt);

    const ExitStatus firstStatus = game_.stop();
    EXPECT_TRUE(firstStatus.exited && firstStatus.code == 0) << firstStatus.describe() << "\n" << game_.output();
    // One start more, though two copies were started: 3 becomes 4, not 5. With the read-only
    // folder the save has to go into my.dat itself, as no new file can be made beside it.
    EXPECT_EQ(ReadFileBytes(game_.datFile("my.dat")), StoredAfterOneStart);
    EXPECT_FALSE(locked());
}

INSTANTIATE_TEST_SUITE_P(OneCopy, SecondCopyTest,
                         ::testing::Values(SecondCopyCase{"LockBesideTheRecords", false},
                                           SecondCopyCase{"ReadOnlyDatFolder", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(OneCopyTest, LockOfACrashedCopyDoesNotKeepTheNextOneFromStarting) {
    startFirstCopy();
    // SIGKILL cannot be caught, so this copy neither stores its start nor removes its lock. That
    // is why the count at the end is 4 and not 5.
    game_.stop(SIGKILL);
    ASSERT_TRUE(std::filesystem::exists(game_.datFile("my.dat.lock")));

    game_.start();
    const ExitStatus status = game_.stop();

    EXPECT_TRUE(status.exited && status.code == 0) << status.describe() << "\n" << game_.output();
    EXPECT_EQ(game_.output().find("another copy"), std::string::npos) << game_.output();
    EXPECT_EQ(ReadFileBytes(game_.datFile("my.dat")), StoredAfterOneStart);
    EXPECT_FALSE(std::filesystem::exists(game_.datFile("my.dat.lock")));
}

// A save killed midway leaves its temporary file; the next start clears it away.
TEST_F(OneCopyTest, StartRemovesWhatAKilledSaveLeft) {
    // Named after the records file with an ending of its own, and holding only the first line, as
    // a save cut off midway would.
    const auto leftover = game_.datFile("my.dat.k1ll3ds4v3ab.tmp");
    WriteFileBytes(leftover, "150\r\n");

    game_.start();
    const ExitStatus status = game_.stop();

    EXPECT_TRUE(status.exited && status.code == 0) << status.describe() << "\n" << game_.output();
    EXPECT_FALSE(std::filesystem::exists(leftover));
    EXPECT_EQ(ReadFileBytes(game_.datFile("my.dat")), StoredAfterOneStart);
}

}  // namespace
}  // namespace game::test
