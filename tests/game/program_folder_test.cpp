// Where the game finds its data and keeps its records: beside the program in a game folder of
// its own, or the installed data folder with the records in the player's own data folder.

#include "game_data_error.h"
#include "program_folder.h"
#include "tests/support/temp_folder.h"
#include "tests/support/whole_files.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace game::test {

using testing_support::TempFolder;
using testing_support::WriteFileBytes;

namespace {

namespace fs = std::filesystem;

// The current directory is a temporary folder while ProgramFolder runs, so an answer built from it
// would not contain the executable. The old directory is put back before the checks.
TEST(ProgramFolder, IsTheFolderOfThisExecutableWhateverTheCurrentDirectory) {
    const fs::path before = fs::current_path();
    TempFolder elsewhere;
    fs::current_path(elsewhere.path());

    const fs::path folder = ProgramFolder();

    fs::current_path(before);
    EXPECT_TRUE(folder.is_absolute());
    // This is the file name of the test executable itself, so renaming the build target means
    // changing it here too.
    EXPECT_TRUE(fs::exists(folder / "game_program_folder_test"));
}

// The test program has its data beside it, so this process is a game folder of its own.
TEST(ProgramFolder, BuildsDatAndCgPaths) {
    EXPECT_EQ(DatFolder(), ProgramFolder() / "dat");
    EXPECT_EQ(DatFilePath("my.dat"), ProgramFolder() / "dat" / "my.dat");
    EXPECT_EQ(CgFilePath("pic0.bmp"), ProgramFolder() / "cg" / "pic0.bmp");
}

// A tree with the program in <root>/usr/games, laid out as each case says.
enum Layout : unsigned {
    // Each value is its own bit, so a case can combine them: DatBeside | InstalledData is 1 | 4 =
    // 5.
    DatBeside = 1,           // <program folder>/dat
    DatBesideIsAFile = 2,    // <program folder>/dat, but a regular file
    InstalledData = 4,       // <root>/usr/share/games/pomlette/dat
    InstalledFolderOnly = 8  // <root>/usr/share/games/pomlette without dat/
};

enum class Found { Beside, Installed };

struct LookupCase {
    const char* name;
    unsigned layout;
    Found found;
};

// Only a dat that is a folder counts as data. Beside the program comes first, the installed folder
// second, and when neither has a dat/ folder the answer is again beside the program.
const LookupCase LookupCases[] = {
    {"DataBesideIsAGameFolder", DatBeside, Found::Beside},
    {"DataBesideWinsOverTheInstalledData", DatBeside | InstalledData, Found::Beside},
    {"InstalledDataWithThePlayersRecords", InstalledData, Found::Installed},
    {"FileNamedDatBesideIsNoData", DatBesideIsAFile | InstalledData, Found::Installed},
    {"InstalledFolderWithoutDatIsNoData", InstalledFolderOnly, Found::Beside},
    {"NeitherNamesTheFilesBesideTheProgram", 0, Found::Beside},
};

class GameFolderLookup : public ::testing::TestWithParam<LookupCase> {};

TEST_P(GameFolderLookup, ChoosesDataAndRecordsFolders) {
    const LookupCase& c = GetParam();
    TempFolder root;
    const fs::path program = root.path() / "usr" / "games";
    // FindGameFolders is given the program folder but not this one, so it has to reach it from
    // there: usr/games leads to usr/share/games/pomlette under the same root.
    const fs::path installed = root.path() / "usr" / "share" / "games" / "pomlette";
    // Only named here and not created, so the lookup has to give the records folder before the
    // player has one.
    const fs::path dataHome = root.path() / "home" / "mio" / ".local" / "share";
    fs::create_directories(program);
    if (c.layout & DatBeside) fs::create_directory(program / "dat");
    // Makes the same path as DatBeside, so a case must not set both bits.
    if (c.layout & DatBesideIsAFile) WriteFileBytes(program / "dat", "");
    if (c.layout & InstalledData) fs::create_directories(installed / "dat");
    if (c.layout & InstalledFolderOnly) fs::create_directories(installed);

    // The fields are the data folder, the records folder and whether the records are the player's
    // own. The data folder is the parent of dat/. The records sit in dat/ itself beside the
    // program, but directly in pomlette/ under the data home.
    const GameFolders expected = c.found == Found::Beside ? GameFolders{program, program / "dat", false}
                                                          : GameFolders{installed, dataHome / "pomlette", true};
    const GameFolders folders = FindGameFolders(program, dataHome);
    EXPECT_EQ(folders.data, expected.data);
    EXPECT_EQ(folders.records, expected.records);
    EXPECT_EQ(folders.playersOwnRecords, expected.playersOwnRecords);
}

// GoogleTest accepts only letters, digits and underscores in these names and wants each of them
// once, so the case names are single words.
INSTANTIATE_TEST_SUITE_P(Layouts, GameFolderLookup, ::testing::ValuesIn(LookupCases),
                         [](const auto& info) { return info.param.name; });

struct DataHomeCase {
    const char* name;
    const char* xdgDataHome;
    const char* home;
    const char* expected;
};

// An XDG_DATA_HOME that is unset, empty or relative falls back to .local/share under the home
// folder.
const DataHomeCase DataHomeCases[] = {
    {"XdgDataHomeWhenAbsolute", "/srv/mio/data", "/home/mio", "/srv/mio/data"},
    {"HomeWhenXdgDataHomeUnset", nullptr, "/home/mio", "/home/mio/.local/share"},
    {"HomeWhenXdgDataHomeEmpty", "", "/home/mio", "/home/mio/.local/share"},
    {"RelativeXdgDataHomeIsIgnored", "data", "/home/mio", "/home/mio/.local/share"},
};

class PlayerDataHomeTest : public ::testing::TestWithParam<DataHomeCase> {};

TEST_P(PlayerDataHomeTest, FollowsTheXdgRules) {
    const DataHomeCase& c = GetParam();
    // Both variables come in as arguments, so the cases leave the environment of the test process
    // alone.
    EXPECT_EQ(PlayerDataHome(c.xdgDataHome, c.home), fs::path(c.expected));
}

INSTANTIATE_TEST_SUITE_P(Environment, PlayerDataHomeTest, ::testing::ValuesIn(DataHomeCases),
                         [](const auto& info) { return info.param.name; });

// With no variable to go by, the home folder differs between machines, so only the fixed ending of
// the path is compared.
TEST(PlayerDataHome, WithoutHomeIsUnderTheAccountsHomeFolder) {
    const fs::path dataHome = PlayerDataHome(nullptr, nullptr);
    EXPECT_TRUE(dataHome.is_absolute()) << dataHome;
    EXPECT_EQ(dataHome.filename(), "share");
    EXPECT_EQ(dataHome.parent_path().filename(), ".local");
}

unsigned PermissionBits(const fs::path& folder) {
    struct stat status {};
    ::stat(folder.c_str(), &status);
    // The mask drops the file type bits and keeps the permissions with the setuid, setgid and
    // sticky bits, so a stray special bit would also fail the comparison with 0700.
    return status.st_mode & 07777;
}

TEST(MakeRecordsFolder, MakesTheMissingFoldersPrivateToThePlayer) {
    TempFolder home;
    const fs::path records = home.path() / ".local" / "share" / "pomlette";
    // With .local already there, the call has two levels to make, share and pomlette, and both are
    // checked for 0700 below.
    fs::create_directory(home.path() / ".local");

    MakeRecordsFolder(records);
    MakeRecordsFolder(records);  // already there: nothing to do

    EXPECT_TRUE(fs::is_directory(records));
    EXPECT_EQ(PermissionBits(records), 0700u);
    EXPECT_EQ(PermissionBits(records.parent_path()), 0700u);
}

TEST(MakeRecordsFolder, FileInTheWayFailsNamingTheFolder) {
    TempFolder home;
    // A regular file stands where a parent folder is needed, so pomlette cannot be made under it.
    // The error still names the requested records folder, not the file in the way.
    WriteFileBytes(home.path() / "share", "not a folder");
    const fs::path records = home.path() / "share" / "pomlette";

    try {
        MakeRecordsFolder(records);
        FAIL() << "no error";
    } catch (const GameDataError& error) {
        EXPECT_EQ(error.file(), records);
        EXPECT_TRUE(std::string(error.what()).starts_with("I/O error ")) << error.what();
    }
}

}  // namespace
}  // namespace game::test
