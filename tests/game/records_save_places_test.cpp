// Where the save of my.dat writes: in place when the folder takes no new file, through a link
// into the linked file's folder, never into a file planted under a temporary name; and the
// temporary files a killed save leaves are cleared away.

#include "tests/support/whole_files.h"
#include "records_fixture.h"
#include "save_in_child.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <regex>
#include <set>

namespace game::test {

using testing_support::ReadFileBytes;
using testing_support::WriteFileBytes;

namespace {

using test::PrintTo;  // the case tables live in this unnamed namespace

namespace fs = std::filesystem;

constexpr std::string_view NewBytes = "1\r\n2\r\n3\r\n";
// NewBytes is exactly how these three are saved, one decimal number and CR LF each in the order
// best, plays, secret. Change the two together.
constexpr StoredRecords NewRecords{1, 2, 3};

// --- a folder that takes no new file ------------------------------------------------------

struct InPlaceCase {
    const char* name;
    fs::perms recordsPermissions;
    SaveOutcome outcome;
    std::string_view after;  // empty: the old bytes
};

// Longer than the new text, so that a rewrite that does not cut the file would show.
constexpr std::string_view LongOldBytes = "2147483647\r\n2147483647\r\n2147483647\r\n";

// The permissions of my.dat decide the outcome, since the folder refuses a temporary file in both
// cases.
const InPlaceCase InPlaceCases[] = {
    {"WritableRecordsAreRewrittenInPlace", fs::perms(0644), SaveOutcome::Saved, NewBytes},
    {"ReadOnlyRecordsFailAndStay", fs::perms(0444), SaveOutcome::Failed, {}},
};

class InPlaceSaveTest : public RecordsFixture, public ::testing::TestWithParam<InPlaceCase> {
protected:
    // Gives the owner full access again, as files cannot be removed from a folder without write
    // permission. This destructor runs before the base class gives up folder_.
    ~InPlaceSaveTest() override { fs::permissions(datFolder(), fs::perms::owner_all); }
};

TEST_P(InPlaceSaveTest, FolderWithoutRoomForATemporaryFile) {
    writeDatFile("my.dat", LongOldBytes);
    fs::permissions(datFile("my.dat"), GetParam().recordsPermissions);
    // Set only after my.dat is written. Without write permission on the folder no file can be
    // created or renamed in it, but an existing file can still be opened for writing if its own
    // permissions allow.
    fs::permissions(datFolder(), fs::perms(0555));
    SetStoredRecords(NewRecords);

    EXPECT_EQ(SaveInChild(datFolder(), {.obeyPermissions = true}), GetParam().outcome);

    // The old text has 3 x 12 = 36 bytes and the new one 9, so a rewrite without cutting the file
    // would leave 27 old bytes at the end.
    EXPECT_EQ(readDatFile("my.dat"), GetParam().after.empty() ? LongOldBytes : GetParam().after);
    EXPECT_EQ(FileNamesIn(datFolder()), (std::vector<std::string>{"my.dat"}));
    EXPECT_EQ(fs::status(datFile("my.dat")).permissions(), GetParam().recordsPermissions);
}

INSTANTIATE_TEST_SUITE_P(RecordsFile, InPlaceSaveTest, ::testing::ValuesIn(InPlaceCases),
                         [](const auto& info) { return info.param.name; });

// --- my.dat as a link -----------------------------------------------------------------------

enum class Link { Relative, Absolute, Chain, ToMissingFile };

struct LinkCase {
    const char* name;
    Link link;
};

class LinkedRecordsTest : public RecordsFixture, public ::testing::TestWithParam<LinkCase> {
protected:
    LinkedRecordsTest() { fs::create_directory(elsewhere()); }
    // Beside dat/ and not in it, so that a temporary file made next to the link and one made next
    // to the linked file show up in different listings.
    fs::path elsewhere() const { return datFolder().parent_path() / "elsewhere"; }
};

TEST_P(LinkedRecordsTest, SaveReplacesTheLinkedFileAndKeepsTheLink) {
    const fs::path target = elsewhere() / "records.txt";
    // For ToMissingFile the link leads to a name that does not exist yet, and the save has to
    // create the file there.
    if (GetParam().link != Link::ToMissingFile) WriteFileBytes(target, "120\r\n5\r\n1\r\n");
    switch (GetParam().link) {
        case Link::Relative:
        case Link::ToMissingFile:
            // A relative link is resolved from the folder that holds it, here dat/, and not from
            // the current directory.
            fs::create_symlink("../elsewhere/records.txt", datFile("my.dat"));
            break;
        case Link::Absolute:
            fs::create_symlink(target, datFile("my.dat"));
            break;
        case Link::Chain:
            // The chain goes from my.dat to step to records.txt. The save has to follow it to the
            // end, and step must still be there afterwards.
            fs::create_symlink("records.txt", elsewhere() / "step");
            fs::create_symlink("../elsewhere/step", datFile("my.dat"));
            break;
    }
    SetStoredRecords(NewRecords);

    SaveGameData(datFolder());

    EXPECT_TRUE(fs::is_symlink(datFile("my.dat")));
    // symlink_status does not follow links, so this shows that the target is a file of its own.
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(target)));
    EXPECT_EQ(ReadFileBytes(target), NewBytes);
    EXPECT_EQ(FileNamesIn(datFolder()), (std::vector<std::string>{"my.dat"}));
    const std::vector<std::string> beside = GetParam().link == Link::Chain
                                                ? std::vector<std::string>{"records.txt", "step"}
                                                : std::vector<std::string>{"records.txt"};
    EXPECT_EQ(FileNamesIn(elsewhere()), beside);

    // Sets the records back to 9999, so that the values compared below can only come from the
    // file.
    SetStoredRecords({Untouched, Untouched, Untouched});
    // The load needs a roll.dat. It is written this late because it would otherwise appear in the
    // listing of dat/ checked above.
    writeDatFile("roll.dat", "end\r\n");
    LoadGameData(datFolder(), datFolder(), MissingRecords::Fail);
    EXPECT_EQ(CurrentStoredRecords(), NewRecords);
}

INSTANTIATE_TEST_SUITE_P(RecordsFile, LinkedRecordsTest,
                         ::testing::Values(LinkCase{"Relative", Link::Relative}, LinkCase{"Absolute", Link::Absolute},
                                           LinkCase{"Chain", Link::Chain},
                                           LinkCase{"ToMissingFile", Link::ToMissingFile}),
                         [](const auto& info) { return info.param.name; });

// --- temporary files ------------------------------------------------------------------------

class TemporaryFileTest : public RecordsFixture, public ::testing::Test {};

// Someone who knows where the temporary file will be links a file of theirs in there first.
TEST_F(TemporaryFileTest, FilesLinkedInUnderATemporaryNameAreNeverWritten) {
    constexpr std::string_view victimBytes = "not the records";
    const fs::path victim = datFile("victim.txt");
    WriteFileBytes(victim, victimBytes);
    // The save runs in this same process, so this is the name it would use if it built one from
    // the process id.
    const std::string byProcess = "my.dat." + std::to_string(::getpid()) + ".tmp";
    // Both names now stand for one file, so writing to this one would change victim.txt as well.
    // The symbolic link on the next line leads to the same file.
    fs::create_hard_link(victim, datFile(byProcess));
    fs::create_symlink(victim, datFile(byProcess + ".link"));
    writeDatFile("my.dat", "120\r\n5\r\n1\r\n");
    SetStoredRecords(NewRecords);

    SaveGameData(datFolder());

    EXPECT_EQ(readDatFile("my.dat"), NewBytes);
    EXPECT_EQ(ReadFileBytes(victim), victimBytes);
    // The planted name must still hold the old text, so the save has neither written to it nor put
    // another file in its place.
    EXPECT_EQ(ReadFileBytes(datFile(byProcess)), victimBytes);
}

// The names the saves create, watched as they appear.
TEST_F(TemporaryFileTest, EachSaveTakesANewUnguessableName) {
    // Without IN_NONBLOCK the last read below would wait for further events; with it the read
    // fails once the queue is empty, and that ends the loop.
    const int watcher = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watcher, 0);
    // The watch must be in place before the first save. IN_CREATE reports new files but not
    // renames, so moving a finished file onto my.dat adds no event.
    ASSERT_GE(::inotify_add_watch(watcher, datFolder().c_str(), IN_CREATE), 0);
    for (int save = 0; save < 4; ++save) SaveGameData(datFolder());

    std::vector<std::string> created;
    // The events are read through a pointer cast into this buffer, so it needs their alignment.
    alignas(inotify_event) char buffer[4096];
    for (ssize_t length; (length = ::read(watcher, buffer, sizeof buffer)) > 0;)
        for (char* at = buffer; at < buffer + length;) {
            const auto* event = reinterpret_cast<const inotify_event*>(at);
            if (event->len > 0 && std::string_view(event->name) != "my.dat") created.emplace_back(event->name);
            // Events vary in length: a fixed head is followed by len bytes of name, so the next
            // one starts after both.
            at += sizeof(inotify_event) + event->len;
        }
    ::close(watcher);

    ASSERT_EQ(created.size(), 4u);
    // A set drops duplicates, so equal sizes mean that the four names all differ.
    EXPECT_EQ(std::set<std::string>(created.begin(), created.end()).size(), created.size());
    const std::regex shape(R"(my\.dat\.[a-z0-9]{12}\.tmp)");
    for (const std::string& name : created) {
        EXPECT_TRUE(std::regex_match(name, shape)) << name;
        EXPECT_EQ(name.find(std::to_string(::getpid())), std::string::npos) << name;
    }
    EXPECT_EQ(FileNamesIn(datFolder()), (std::vector<std::string>{"my.dat"}));
}

TEST_F(TemporaryFileTest, LeftoversOfKilledSavesAreRemovedAndNothingElse) {
    // The part between "my.dat." and ".tmp" may be of another length than the twelve characters a
    // save uses now, as 4242 shows.
    const std::vector<std::string> leftovers = {"my.dat.0a1b2c3d4e5f.tmp", "my.dat.4242.tmp"};
    // Each name misses the pattern in one way: no middle part, a hyphen in it, another ending or
    // another beginning.
    const std::vector<std::string> others = {"my.dat",       "my.dat.lock",    "my.dat.tmp",   "my.dat.a-b.tmp",
                                             "my.dat.x.bak", "roll.dat.1.tmp", "xmy.dat.1.tmp"};
    for (const auto& names : {leftovers, others})
        for (const std::string& name : names) writeDatFile(name, "x");
    // The names of this folder and of the link below do fit the pattern, but neither is a regular
    // file, so both must stay.
    fs::create_directory(datFile("my.dat.folder1.tmp"));
    fs::create_symlink("my.dat", datFile("my.dat.link1.tmp"));

    RemoveUnfinishedSaves(datFolder());

    std::vector<std::string> kept = others;
    kept.insert(kept.end(), {"my.dat.folder1.tmp", "my.dat.link1.tmp"});
    // FileNamesIn returns its names sorted, so the expected list has to be in the same order.
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(FileNamesIn(datFolder()), kept);
}

TEST_F(TemporaryFileTest, LeftoversOfALinkedFileAreRemovedBesideIt) {
    const fs::path elsewhere = datFolder().parent_path() / "elsewhere";
    fs::create_directory(elsewhere);
    WriteFileBytes(elsewhere / "records.txt", "1\r\n");
    // The leftover is named after the linked file and lies in that file's folder, so the cleanup
    // has to follow my.dat first; a search of dat/ for "my.dat." names would miss it.
    WriteFileBytes(elsewhere / "records.txt.0a1b2c3d4e5f.tmp", "1\r");
    fs::create_symlink(elsewhere / "records.txt", datFile("my.dat"));

    RemoveUnfinishedSaves(datFolder());

    EXPECT_EQ(FileNamesIn(elsewhere), (std::vector<std::string>{"records.txt"}));
}

}  // namespace
}  // namespace game::test
