// The real game, copied with data of its own and run headless, against broken files, a full
// disk, kills while it saves and a lost audio device: it never crashes or hangs, and my.dat is
// always either the old or the new complete file.

#include "case_names.h"
#include "tests/support/whole_files.h"
#include "game_process.h"
#include "tests/support/non_regular_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace game::test {

using testing_support::ReadFileBytes;
using testing_support::WriteFileBytes;

namespace {

using test::PrintTo;  // the case tables live in this unnamed namespace

constexpr std::string_view Roll = "first line\r\nend\r\n";
constexpr std::string_view Stored = "150\r\n3\r\n1\r\n";
constexpr std::string_view StoredAfterOneStart = "150\r\n4\r\n1\r\n";

::testing::AssertionResult EndedNormally(const ExitStatus& status, const GameProcess& game) {
    if (status.exited && status.code == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << status.describe() << "\n" << game.output();
}

// The temporary files of saves in the dat folder.
std::vector<std::filesystem::path> SaveTemporaries(const GameProcess& game) {
    std::vector<std::filesystem::path> found;
    for (const auto& entry : std::filesystem::directory_iterator(game.folder() / "dat")) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with("my.dat.") && name.ends_with(".tmp")) found.push_back(entry.path());
    }
    return found;
}

class GameFaults : public ::testing::Test {
protected:
    GameFaults() {
        WriteFileBytes(game_.datFile("roll.dat"), Roll);
        WriteFileBytes(game_.datFile("my.dat"), Stored);
    }

    // Started, left running a moment, stopped the way a logout stops it. Each further stop
    // dismisses a box that the stop left on the screen (a failed save's error box).
    ExitStatus RunBriefly() {
        game_.start();
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        for (int attempt = 0; attempt < 20 && !game_.ended(); ++attempt) {
            game_.signal(SIGTERM);
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
        return game_.stop();
    }

    GameProcess game_;
};

// A save that cannot be written: the error box shows, the game still ends once it is
// answered, and the stored records stay as they were.
TEST_F(GameFaults, RecordsFileThatIsAFolderIsLeftAloneAndTheGameEnds) {
    std::filesystem::remove(game_.datFile("my.dat"));
    std::filesystem::create_directory(game_.datFile("my.dat"));
    WriteFileBytes(game_.datFile("my.dat") / "keep", Stored);

    EXPECT_TRUE(EndedNormally(RunBriefly(), game_));
    EXPECT_EQ(ReadFileBytes(game_.datFile("my.dat") / "keep"), Stored);
}

TEST_F(GameFaults, FullDiskKeepsTheOldRecordsAndTheGameEnds) {
    game_.setFileSizeLimit(4);

    EXPECT_TRUE(EndedNormally(RunBriefly(), game_));
    EXPECT_EQ(ReadFileBytes(game_.datFile("my.dat")), Stored);
    EXPECT_TRUE(SaveTemporaries(game_).empty()) << "the failed save left a temporary file";
}

// A dat folder that takes no new file: the records are rewritten in place, and a read-only
// my.dat there stays as it was.
TEST_F(GameFaults, ReadOnlyDatFolderStoresTheRecordsInPlace) {
    const auto readOnly = std::filesystem::perms(0555);
    game_.obeyPermissions();
    for (const auto& [records, stored] : {std::pair{std::filesystem::perms(0644), StoredAfterOneStart},
                                          std::pair{std::filesystem::perms(0444), Stored}}) {
        WriteFileBytes(game_.datFile("my.dat"), Stored);
        std::filesystem::permissions(game_.datFile("my.dat"), records);
        std::filesystem::permissions(game_.folder() / "dat", readOnly);

        EXPECT_TRUE(EndedNormally(RunBriefly(), game_));
        std::filesystem::permissions(game_.folder() / "dat", std::filesystem::perms(0755));
        EXPECT_EQ(ReadFileBytes(game_.datFile("my.dat")), stored);
        EXPECT_EQ(std::filesystem::status(game_.datFile("my.dat")).permissions(), records);
    }
}

// A step of the save where the preloaded library stops the game for the kill.
struct SaveStep {
    const char* name;
    bool replaced;        // whether my.dat is the new file there
    bool temporaryThere;  // whether the save's temporary file is
};

const SaveStep SaveSteps[] = {
    {"flush", false, true},
    {"rename", false, true},
    {"folder", true, false},
};

// Whether the process is stopped by a signal, from the state in /proc/<pid>/stat.
bool Stopped(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    const std::string line(std::istreambuf_iterator<char>(stat), {});
    const std::size_t afterName = line.rfind(')');
    return afterName != std::string::npos && line.compare(afterName, 3, ") T") == 0;
}

// A kill at any moment of the stop, the save included: my.dat is the old or the new file, and
// what a kill mid-save leaves behind is gone after the next start.
// Odd rounds kill at a random moment. Even ones kill at each step of the save in turn, where the
// preloaded library has stopped the game: where fsync does nothing (tmpfs) the save is over in a
// few microseconds, too soon for a kill aimed from outside.
TEST_F(GameFaults, KillsWhileSavingNeverLeaveAPartialRecordsFile) {
    std::mt19937 random(20261219);
    // The library comes before the AddressSanitizer runtime, which that runtime would refuse.
    const char* sanitizerOptions = std::getenv("ASAN_OPTIONS");
    game_.setEnvironment("ASAN_OPTIONS=" + std::string(sanitizerOptions ? sanitizerOptions : "") +
                         ":verify_asan_link_order=0");
    for (int round = 0; round < 16; ++round) {
        const std::string before = ReadFileBytes(game_.datFile("my.dat"));
        // Each start counts one more, so the new file holds the next count.
        const int count = std::stoi(before.substr(before.find('\n') + 1));
        const std::string next = "150\r\n" + std::to_string(count + 1) + "\r\n1\r\n";
        const bool atStep = round % 2 == 0;
        const SaveStep& step = SaveSteps[round / 2 % std::size(SaveSteps)];
        game_.setEnvironment(atStep ? "LD_PRELOAD=" SAVE_STOPS_LIBRARY : "LD_PRELOAD=");
        game_.setEnvironment(std::string("POMLETTE_STOP_SAVE_AT=") + (atStep ? step.name : ""));
        game_.start();
        game_.signal(SIGTERM);
        if (atStep) {
            ASSERT_TRUE(testing_support::WaitFor([&] { return Stopped(game_.pid()); }, std::chrono::seconds(60)))
                << "round " << round << ": the save never reached its " << step.name << " step\n"
                << game_.output();
            // This start has cleared away what the kills before left.
            EXPECT_EQ(SaveTemporaries(game_).size(), step.temporaryThere ? 1u : 0u) << "round " << round;
        } else {
            std::this_thread::sleep_for(
                std::chrono::microseconds(std::uniform_int_distribution<int>(0, 300000)(random)));
        }
        game_.stop(SIGKILL);
        const std::string after = ReadFileBytes(game_.datFile("my.dat"));
        if (atStep)
            ASSERT_EQ(after, step.replaced ? next : before) << "round " << round << ", killed at " << step.name;
        else
            ASSERT_TRUE(after == before || after == next) << "round " << round << ": \"" << after << "\"";
    }

    EXPECT_TRUE(EndedNormally(RunBriefly(), game_));
    EXPECT_TRUE(SaveTemporaries(game_).empty());
}

// SDL's disk driver writing into /dev/full loses the device at its first write.
TEST_F(GameFaults, LostAudioDeviceNeitherCrashesNorHangs) {
    game_.setEnvironment("SDL_AUDIODRIVER=disk");
    game_.setEnvironment("SDL_DISKAUDIOFILE=/dev/full");
    game_.setEnvironment("SDL_DISKAUDIODELAY=1");

    EXPECT_TRUE(EndedNormally(RunBriefly(), game_));
    EXPECT_EQ(ReadFileBytes(game_.datFile("my.dat")), StoredAfterOneStart);
}

struct BrokenDataCase {
    const char* name;
    void (*breakData)(GameProcess&);
    std::string_view recordsAfter;  // empty: my.dat is not there afterwards
};

std::string LongRoll(int lines, std::string_view line) {
    std::string text;
    for (int i = 0; i < lines; ++i) text.append(line).append("\r\n");
    return text;
}

// Every sound and picture of the copy cut to half its length.
void DamageEverySoundAndPicture(GameProcess& game) {
    for (const char* folder : {"dat", "cg"})
        for (const auto& entry : std::filesystem::directory_iterator(game.folder() / folder)) {
            const auto extension = entry.path().extension();
            if (extension != ".wav" && extension != ".bmp") continue;
            const std::string bytes = ReadFileBytes(entry.path());
            WriteFileBytes(entry.path(), std::string_view(bytes).substr(0, bytes.size() / 2));
        }
}

// Refused at start-up (an error box), so never replaced by zeros at the end.
const std::string GarbageRecords(5000, '\x9f');

const BrokenDataCase BrokenDataCases[] = {
    {"NoDatFolder", [](GameProcess& g) { std::filesystem::remove_all(g.folder() / "dat"); }, ""},
    {"NoCgFolder", [](GameProcess& g) { std::filesystem::remove_all(g.folder() / "cg"); }, StoredAfterOneStart},
    {"RollOfTenThousandLinesWithoutEnd",
     [](GameProcess& g) { WriteFileBytes(g.datFile("roll.dat"), LongRoll(10000, "a line of the roll")); },
     StoredAfterOneStart},
    {"RollLineOfOneMegabyte",
     [](GameProcess& g) { WriteFileBytes(g.datFile("roll.dat"), std::string(1 << 20, 'x') + "\r\nend\r\n"); },
     StoredAfterOneStart},
    {"EverySoundAndPictureCutInHalf", DamageEverySoundAndPicture, StoredAfterOneStart},
    {"RecordsOfGarbage", [](GameProcess& g) { WriteFileBytes(g.datFile("my.dat"), GarbageRecords); }, GarbageRecords},
};

class GameWithBrokenData : public GameFaults, public ::testing::WithParamInterface<BrokenDataCase> {};

TEST_P(GameWithBrokenData, RunsAndEnds) {
    GetParam().breakData(game_);

    EXPECT_TRUE(EndedNormally(RunBriefly(), game_));
    if (GetParam().recordsAfter.empty())
        EXPECT_FALSE(std::filesystem::exists(game_.datFile("my.dat")));
    else
        EXPECT_EQ(ReadFileBytes(game_.datFile("my.dat")), GetParam().recordsAfter);
}

INSTANTIATE_TEST_SUITE_P(Data, GameWithBrokenData, ::testing::ValuesIn(BrokenDataCases),
                         [](const auto& info) { return std::string(info.param.name); });

// --- the game run as root on records linked into a folder shared with other users ------------

constexpr uid_t OtherUser = 4242;  // a user id of no account: only the tests' files bear it

std::vector<std::string> NamesIn(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

class GameAsRoot : public GameFaults {
protected:
    void SetUp() override {
        if (::geteuid() != 0) GTEST_SKIP() << "the planted links are only a danger to root";
    }

    // A sticky folder that anyone may write to, as /tmp is, owned by `owner`.
    std::filesystem::path SharedFolder(uid_t owner) {
        const std::filesystem::path shared = game_.folder() / "shared";
        std::filesystem::create_directory(shared);
        EXPECT_EQ(::chown(shared.c_str(), owner, owner), 0);
        EXPECT_EQ(::chmod(shared.c_str(), 01777), 0);
        return shared;
    }

    void LinkRecordsTo(const std::filesystem::path& target) {
        std::filesystem::remove(game_.datFile("my.dat"));
        std::filesystem::create_symlink(target, game_.datFile("my.dat"));
    }
};

// dat/my.dat links into the shared folder, where a second link goes on to a file in a folder of
// root's alone. The kernel's rule for such folders decides whether the second link is followed.
struct SharedLinkCase {
    const char* name;
    uid_t folderOwner;
    uid_t linkOwner;
    bool followed;
};

const SharedLinkCase SharedLinkCases[] = {
    {"OtherUsersLinkIsNotFollowed", 0, OtherUser, false},
    {"OwnLinkIsFollowed", 0, 0, true},
    {"FolderOwnersLinkIsFollowed", OtherUser, OtherUser, true},
};

class GameWithSharedLink : public GameAsRoot, public ::testing::WithParamInterface<SharedLinkCase> {};

TEST_P(GameWithSharedLink, SavesOnlyThroughLinksTheKernelFollows) {
    const SharedLinkCase& c = GetParam();
    const std::filesystem::path closed = game_.folder() / "closed";
    std::filesystem::create_directory(closed);
    std::filesystem::permissions(closed, std::filesystem::perms(0700));
    WriteFileBytes(closed / "records", Stored);
    std::filesystem::permissions(closed / "records", std::filesystem::perms(0600));
    // Named as a killed save's leftover, which the game clears away only beside records it may write.
    const std::string lookalike = "records.0a1b2c3d4e5f.tmp";
    WriteFileBytes(closed / lookalike, "root's own");
    const std::filesystem::path planted = SharedFolder(c.folderOwner) / "my.dat";
    std::filesystem::create_symlink(closed / "records", planted);
    ASSERT_EQ(::lchown(planted.c_str(), c.linkOwner, c.linkOwner), 0);
    LinkRecordsTo(planted);

    EXPECT_TRUE(EndedNormally(RunBriefly(), game_));
    EXPECT_EQ(ReadFileBytes(closed / "records"), c.followed ? StoredAfterOneStart : Stored);
    const std::vector<std::string> kept =
        c.followed ? std::vector<std::string>{"records"} : std::vector<std::string>{"records", lookalike};
    EXPECT_EQ(NamesIn(closed), kept);
    EXPECT_TRUE(std::filesystem::is_symlink(planted));
}

INSTANTIATE_TEST_SUITE_P(Links, GameWithSharedLink, ::testing::ValuesIn(SharedLinkCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Another user's records file is rewritten, and stays theirs, with its permissions.
TEST_F(GameAsRoot, OtherUsersRecordsKeepTheirOwner) {
    const std::filesystem::path theirs = SharedFolder(0) / "their.dat";
    WriteFileBytes(theirs, Stored);
    ASSERT_EQ(::chown(theirs.c_str(), OtherUser, OtherUser), 0);
    ASSERT_EQ(::chmod(theirs.c_str(), 0664), 0);
    LinkRecordsTo(theirs);

    EXPECT_TRUE(EndedNormally(RunBriefly(), game_));
    EXPECT_EQ(ReadFileBytes(theirs), StoredAfterOneStart);
    struct stat after {};
    ASSERT_EQ(::stat(theirs.c_str(), &after), 0);
    EXPECT_EQ(after.st_uid, OtherUser);
    EXPECT_EQ(after.st_gid, OtherUser);
    EXPECT_EQ(after.st_mode & 07777, 0664u);
}

// A file the game reads replaced by one that never ends: a FIFO no one writes to (whose open
// alone would hang the game beyond the reach of SIGTERM) or a link to /dev/zero.
struct EndlessFileCase {
    const char* name;
    const char* file;  // in the game's folder; config/ is the mixer's configuration folder
    void (*make)(const std::filesystem::path&);
    bool recordsRead;  // whether my.dat is still read and saved
};

const EndlessFileCase EndlessFileCases[] = {
    {"FirstCueIsAFifo", "dat/1.wav", testing_support::MakeFifo, true},
    {"FirstCueIsDevZero", "dat/1.wav", testing_support::MakeZeroLink, true},
    {"BlankPictureIsAFifo", "cg/pic_bak.bmp", testing_support::MakeFifo, true},
    {"MixerSettingsAreAFifo", "config/SONOMERGE.INI", testing_support::MakeFifo, true},
    {"MixerSettingsAreDevZero", "config/SONOMERGE.INI", testing_support::MakeZeroLink, true},
    {"RollIsAFifo", "dat/roll.dat", testing_support::MakeFifo, false},
    {"RecordsAreAFifo", "dat/my.dat", testing_support::MakeFifo, false},
    {"RecordsAreDevZero", "dat/my.dat", testing_support::MakeZeroLink, false},
    {"RecordsLockIsAFifo", "dat/my.dat.lock", testing_support::MakeFifo, true},
    {"RecordsLockIsDevZero", "dat/my.dat.lock", testing_support::MakeZeroLink, true},
};

class GameWithEndlessFile : public GameFaults, public ::testing::WithParamInterface<EndlessFileCase> {};

TEST_P(GameWithEndlessFile, StartsAndEndsOnSigterm) {
    const EndlessFileCase& c = GetParam();
    std::filesystem::create_directories(game_.folder() / "config");
    game_.setEnvironment("XDG_CONFIG_HOME=" + (game_.folder() / "config").string());
    const std::filesystem::path file = game_.folder() / c.file;
    c.make(file);
    const auto kind = std::filesystem::symlink_status(file).type();

    EXPECT_TRUE(EndedNormally(RunBriefly(), game_));
    EXPECT_EQ(std::filesystem::symlink_status(file).type(), kind) << "the game replaced " << c.file;
    if (c.recordsRead) {
        EXPECT_EQ(ReadFileBytes(game_.datFile("my.dat")), StoredAfterOneStart);
    }
}

INSTANTIATE_TEST_SUITE_P(Files, GameWithEndlessFile, ::testing::ValuesIn(EndlessFileCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace game::test
