// Reading roll.dat and my.dat byte for byte.

#include "tests/support/whole_files.h"
#include "records_fixture.h"

#include "tests/support/non_regular_files.h"

#include <cerrno>
#include <limits>
#include <vector>

namespace game::test {

using testing_support::TempFolder;
using testing_support::WriteFileBytes;

namespace {

using test::PrintTo;  // the case tables live in this unnamed namespace

// A valid roll.dat for the tests about my.dat. Its first line shows whether the roll was read:
// RollLines[0] is then "first" and no longer "untouched".
constexpr std::string_view StandardRoll = "first\r\nend\r\n";

// --- roll.dat -------------------------------------------------------------------------------

struct RollCase {
    std::string name;
    std::string bytes;
    std::vector<std::string> firstLines;  // every later entry must be empty
};

// NumberedLines(2) is "line1\r\nline2\r\n" and NumberedLineTexts(2) is the same two lines without
// their endings, as the reader should store them.
std::string NumberedLines(int count) {
    std::string text;
    for (int i = 1; i <= count; ++i) text += "line" + std::to_string(i) + "\r\n";
    return text;
}

std::vector<std::string> NumberedLineTexts(int count) {
    std::vector<std::string> lines;
    for (int i = 1; i <= count; ++i) lines.push_back("line" + std::to_string(i));
    return lines;
}

// CR ends a line and takes one LF directly after it along; any other LF is text. So "a\r\n\r\n\rb"
// gives "a", two empty lines and "b". Ctrl-Z, byte 1A, ends the file wherever it stands. There are
// 513 entries, so of 600 lines the last 87 are dropped. The literal in CtrlZAtStart is split
// because the letter a would otherwise count as another hexadecimal digit, and NulBytesKept passes
// its length because the text would otherwise stop at the NUL.
std::vector<RollCase> RollCases() {
    return {
        {"CrLfLines", "a\r\nb\r\nend\r\n", {"a", "b", "end"}},
        {"CrWithoutLf", "a\rb\rc", {"a", "b", "c"}},
        {"LoneLfStaysInLine", "a\nb\r\nc\r\n", {"a\nb", "c"}},
        {"LfOnlyFileIsOneLine", "a\nb\nc\n", {"a\nb\nc\n"}},
        {"LfBeforeCrIsText", "a\n\r\nb", {"a\n", "b"}},
        {"SecondLfIsNextLine", "a\r\n\nb\r\n", {"a", "\nb"}},
        {"EmptyLines", "a\r\n\r\n\rb", {"a", "", "", "b"}},
        {"CtrlZEndsFile", "a\r\nb\x1A\r\nc\r\n", {"a", "b"}},
        {"CtrlZAtStart",
         "\x1A"
         "a\r\n",
         {}},
        {"EmptyFile", "", {}},
        {"EndMarkerLookalikesKept", "end \r\nEnd\r\n end\r\nend\r\n", {"end ", "End", " end", "end"}},
        {"ShiftJisBytesKept",
         "\x82\xb7\x82\xbd\x82\xa0\x82\xc6\x95\x5c\r\n\x81\x40\t\r\n",
         {"\x82\xb7\x82\xbd\x82\xa0\x82\xc6\x95\x5c", "\x81\x40\t"}},
        {"NulBytesKept", std::string("a\0b\r\n", 5), {std::string("a\0b", 3)}},
        {"LongLine", std::string(100000, 'x') + "\r\nend", {std::string(100000, 'x'), "end"}},
        {"TenLines", NumberedLines(10), NumberedLineTexts(10)},
        {"ExactlyFiveHundredThirteen", NumberedLines(513), NumberedLineTexts(513)},
        {"SixHundredLines", NumberedLines(600), NumberedLineTexts(513)},
        {"LastLineWithoutEnd", NumberedLines(512) + "tail",
         [] {
             // 512 full lines and the unfinished "tail" make 513, so the last entry is filled by a
             // line that ends with the file.
             auto lines = NumberedLineTexts(512);
             lines.push_back("tail");
             return lines;
         }()},
    };
}

class RollLinesTest : public RecordsFixture, public ::testing::TestWithParam<RollCase> {};

TEST_P(RollLinesTest, ReadsLinesAsBytes) {
    const RollCase& c = GetParam();
    writeDatFile("roll.dat", c.bytes);
    // MissingRecords::Fail makes an absent my.dat an error, while an empty one reads as three
    // zeros.
    writeDatFile("my.dat", "");

    LoadGameData(datFolder(), datFolder(), MissingRecords::Fail);

    // Goes through all entries, not just the expected ones: the fixture filled them with
    // "untouched", so the load must also empty those past the end of the file.
    for (std::size_t i = 0; i < RollLineCount; ++i) {
        const std::string expected = i < c.firstLines.size() ? c.firstLines[i] : std::string();
        // ASSERT ends the test at the first wrong entry, where EXPECT could print hundreds of
        // messages for one shifted line.
        ASSERT_EQ(RollLines[i], expected) << "entry " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(RollFile, RollLinesTest, ::testing::ValuesIn(RollCases()),
                         [](const auto& info) { return info.param.name; });

struct MarkerCase {
    const char* line;
    bool isMarker;
};

class RollEndMarkerTest : public ::testing::TestWithParam<MarkerCase> {};

// Only the exact three bytes count. A blank before or after, a capital letter or an LF left in the
// line makes it ordinary text.
TEST_P(RollEndMarkerTest, ComparesByteForByte) {
    EXPECT_EQ(IsRollEndMarker(GetParam().line), GetParam().isMarker) << '"' << GetParam().line << '"';
}

INSTANTIATE_TEST_SUITE_P(RollFile, RollEndMarkerTest,
                         ::testing::Values(MarkerCase{"end", true}, MarkerCase{"end ", false}, MarkerCase{"End", false},
                                           MarkerCase{"END", false}, MarkerCase{" end", false},
                                           MarkerCase{"end\n", false}, MarkerCase{"en", false}, MarkerCase{"", false}));

// --- my.dat values --------------------------------------------------------------------------

struct ValuesCase {
    const char* name;
    std::string bytes;
    StoredRecords expected;
};

constexpr int32_t Max = std::numeric_limits<int32_t>::max();
// Hexadecimal values are taken as 32-bit patterns, so $80000000 reads as this minimum and
// $FFFFFFFF as -1.
constexpr int32_t Min = std::numeric_limits<int32_t>::min();

// For each value the reader skips blanks, control bytes and empty lines, takes the run of bytes up
// to the next blank or control byte, and drops the rest of that line. "1\n2\r\n3\r\n" therefore
// gives 1 and 3: the LF ends the number but not the line, so the 2 is dropped. Values the file
// does not reach are 0.
const ValuesCase ValuesCases[] = {
    {"AsWritten", "150\r\n3\r\n0\r\n", {150, 3, 0}},
    {"EmptyFile", "", {0, 0, 0}},
    {"OnlySevenWithoutLineEnd", "7", {7, 0, 0}},
    {"BlanksNumberAndWords", "   42  words and more\r\n5\r\n6\r\n", {42, 5, 6}},
    {"ThreeOnOneLine", "1 2 3\r\n", {1, 0, 0}},
    {"TwoLinesOnly", "8\r\n9\r\n", {8, 9, 0}},
    {"Negative", "-150\r\n-1\r\n-0\r\n", {-150, -1, 0}},
    {"PlusSign", "+12\r\n+0\r\n3\r\n", {12, 0, 3}},
    {"LeadingZeros", "0042\r\n000\r\n-007\r\n", {42, 0, -7}},
    {"Extremes", "2147483647\r\n-2147483648\r\n0\r\n", {Max, Min, 0}},
    {"Hexadecimal", "$1F\r\n$ff\r\n$7FFFFFFF\r\n", {31, 255, Max}},
    {"HexadecimalBitPatterns", "$FFFFFFFF\r\n$80000000\r\n$00000000000A\r\n", {-1, Min, 10}},
    {"ControlBytesSkipped", "\t\x01\x1f \r\n 9\r\n\v\f10\r\n", {9, 10, 0}},
    {"CrWithoutLf", "1\r2\r3\r", {1, 2, 3}},
    {"LoneLfStaysInLine", "1\n2\r\n3\r\n", {1, 3, 0}},
    {"BlankLinesBeforeValues", "\r\n\r\n4\r\n\r\n5\r\n6", {4, 5, 6}},
    {"CtrlZEndsFile",
     "5\r\n\x1A"
     "6\r\n7\r\n",
     {5, 0, 0}},
    {"CtrlZRightAfterNumber",
     "12\x1A"
     "34\r\n",
     {12, 0, 0}},
    {"ThirtyTwoByteRun", std::string(30, '0') + "42\r\n1\r\n2\r\n", {42, 1, 2}},
    {"ThirtyTwoByteRunSkipsRestOfLine", std::string(31, '0') + "1 junk\r\n2\r\n3\r\n", {1, 2, 3}},
    {"ThirtyThreeByteRunReadsItsFirst32", std::string(31, '0') + "42\r\n1\r\n2\r\n", {4, 1, 2}},
    {"LongRunEndsWithItsLine",
     std::string(32, '0') + "x\r"
                            "5\r\n6\r\n",
     {0, 5, 6}},
};

// A run counts only up to its 32nd byte. 30 zeros and "42" are 32 bytes and give 42; 31 zeros and
// "42" are 33 bytes, of which the first 32 give 4, and the last digit goes with the rest of the
// line.
class StoredValuesTest : public RecordsFixture, public ::testing::TestWithParam<ValuesCase> {};

TEST_P(StoredValuesTest, ReadsThreeValues) {
    // roll.dat is read before my.dat, so without a readable one the load would fail before it came
    // to the values.
    writeDatFile("roll.dat", StandardRoll);
    writeDatFile("my.dat", GetParam().bytes);

    LoadGameData(datFolder(), datFolder(), MissingRecords::Fail);

    EXPECT_EQ(CurrentStoredRecords(), GetParam().expected);
    // The current score is not part of my.dat, and a load must not reset it.
    EXPECT_EQ(Score, Untouched);
}

INSTANTIATE_TEST_SUITE_P(RecordsFile, StoredValuesTest, ::testing::ValuesIn(ValuesCases),
                         [](const auto& info) { return info.param.name; });

// --- my.dat with a bad value ----------------------------------------------------------------

struct BadValueCase {
    const char* name;
    std::string bytes;
    StoredRecords afterFailure;  // the values read before the bad one, the others untouched
};

// The whole run must be one number in range. "12x" and "1.5" fail, while a blank after the digits
// would have ended the run. Bytes from 7F up are no blanks, so "5\x7f" is a single bad run. A sign
// and $ do not go together, and 2147483648 is one above the maximum. In the first case the 32nd
// byte is the x, so the cut at 32 does not save it.
const BadValueCase BadValueCases[] = {
    {"BadFirst32OfALongerRun", std::string(31, '0') + "x2\r\n1\r\n2\r\n", {Untouched, Untouched, Untouched}},
    {"Overflow", "2147483648\r\n", {Untouched, Untouched, Untouched}},
    {"NegativeOverflow", "-2147483649\r\n", {Untouched, Untouched, Untouched}},
    {"HexadecimalOverflow", "$100000000\r\n", {Untouched, Untouched, Untouched}},
    {"HugeNumber", "99999999999999999999\r\n", {Untouched, Untouched, Untouched}},
    {"TrailingLetters", "12x\r\n", {Untouched, Untouched, Untouched}},
    {"Word", "score\r\n", {Untouched, Untouched, Untouched}},
    {"SignOnly", "-\r\n", {Untouched, Untouched, Untouched}},
    {"DoubleSign", "+-1\r\n", {Untouched, Untouched, Untouched}},
    {"DollarOnly", "$\r\n", {Untouched, Untouched, Untouched}},
    {"SignedHexadecimal", "-$10\r\n", {Untouched, Untouched, Untouched}},
    {"HexadecimalWithoutDollar", "0x10\r\n", {Untouched, Untouched, Untouched}},
    {"BadHexadecimalDigit", "$1G\r\n", {Untouched, Untouched, Untouched}},
    {"DecimalPoint", "1.5\r\n", {Untouched, Untouched, Untouched}},
    {"ShiftJisDigits", "\x82\x4f\r\n", {Untouched, Untouched, Untouched}},
    {"HighByteAfterDigit", "5\x82\xa0\r\n", {Untouched, Untouched, Untouched}},
    {"DeleteByteAfterDigit", "5\x7f\r\n", {Untouched, Untouched, Untouched}},
    {"SecondValueBad", "5\r\nabc\r\n7\r\n", {5, Untouched, Untouched}},
    {"ThirdValueBad", "5\r\n6\r\n7e\r\n", {5, 6, Untouched}},
};

class BadStoredValueTest : public RecordsFixture, public ::testing::TestWithParam<BadValueCase> {};

// Each value is stored as soon as it is read. In SecondValueBad the 5 reaches BestScore, "abc"
// throws, and the other two records stay at 9999 although the third line holds a good 7.
TEST_P(BadStoredValueTest, FailsNamingTheFileAndStopsThere) {
    writeDatFile("roll.dat", StandardRoll);
    writeDatFile("my.dat", GetParam().bytes);

    try {
        LoadGameData(datFolder(), datFolder(), MissingRecords::Fail);
        // FAIL records the failure and returns from the test, so it does not land in the catch
        // below.
        FAIL() << "no error";
    } catch (const GameDataError& error) {
        EXPECT_EQ(error.file(), datFile("my.dat"));
        EXPECT_NE(std::string(error.what()).find(datFile("my.dat").string()), std::string::npos) << error.what();
    }
    EXPECT_EQ(CurrentStoredRecords(), GetParam().afterFailure);
    // The roll lines were stored before my.dat was opened and are not taken back when it fails.
    EXPECT_EQ(RollLines[0], "first");
}

INSTANTIATE_TEST_SUITE_P(RecordsFile, BadStoredValueTest, ::testing::ValuesIn(BadValueCases),
                         [](const auto& info) { return info.param.name; });

// --- unreadable files -----------------------------------------------------------------------

enum class Damage { Missing, Folder, Fifo, LinkToDevZero, NoDatFolder };

struct UnreadableCase {
    const char* name;
    const char* file;
    Damage damage;
    // False where roll.dat is the bad file, since the load then stops before it stores a line;
    // true where my.dat is, since the roll is complete by then.
    bool rollLinesRead;
};

// With the whole dat/ folder gone the error names roll.dat, because that is the file the load asks
// for first.
const UnreadableCase UnreadableCases[] = {
    {"RollMissing", "roll.dat", Damage::Missing, false},
    {"RollIsFolder", "roll.dat", Damage::Folder, false},
    {"DatFolderMissing", "roll.dat", Damage::NoDatFolder, false},
    {"RecordsMissing", "my.dat", Damage::Missing, true},
    {"RecordsIsFolder", "my.dat", Damage::Folder, true},
    // Neither would ever end: the reader takes regular files only, and the FIFO's open never waits.
    {"RollIsFifo", "roll.dat", Damage::Fifo, false},
    {"RecordsIsFifo", "my.dat", Damage::Fifo, true},
    {"RollIsLinkToDevZero", "roll.dat", Damage::LinkToDevZero, false},
    {"RecordsIsLinkToDevZero", "my.dat", Damage::LinkToDevZero, true},
};

class UnreadableFileTest : public RecordsFixture, public ::testing::TestWithParam<UnreadableCase> {};

TEST_P(UnreadableFileTest, FailsWithAnIoErrorNamingTheFile) {
    const UnreadableCase& c = GetParam();
    writeDatFile("roll.dat", StandardRoll);
    writeDatFile("my.dat", "150\r\n3\r\n1\r\n");
    // Both files start out good and only the one under test is taken away, so the error can come
    // from no other file. The lines below put something else in its place, or nothing for Missing.
    std::filesystem::remove(datFile(c.file));
    if (c.damage == Damage::Folder) std::filesystem::create_directory(datFile(c.file));
    if (c.damage == Damage::Fifo) testing_support::MakeFifo(datFile(c.file));
    if (c.damage == Damage::LinkToDevZero) testing_support::MakeZeroLink(datFile(c.file));
    // This takes the other data file along with the folder.
    if (c.damage == Damage::NoDatFolder) std::filesystem::remove_all(datFolder());

    try {
        LoadGameData(datFolder(), datFolder(), MissingRecords::Fail);
        FAIL() << "no error";
    } catch (const GameDataError& error) {
        EXPECT_EQ(error.file(), datFile(c.file));
        // The message has to begin with the error and end with the full path, and its whole text
        // is compared below with the one for ENOENT.
        EXPECT_TRUE(std::string(error.what()).starts_with("I/O error ")) << error.what();
        EXPECT_TRUE(std::string(error.what()).ends_with(datFile(c.file).string())) << error.what();
        // Whatever is there in place of the file, it reads as not there.
        EXPECT_STREQ(error.what(), GameDataError::fromErrno(datFile(c.file), ENOENT).what());
    }
    EXPECT_EQ(RollLines[0], c.rollLinesRead ? "first" : "untouched");
    // No case gets as far as a first value, so all three records stay as the fixture set them. The
    // inner parentheses keep the macro from splitting its arguments at the commas in the braces.
    EXPECT_EQ(CurrentStoredRecords(), (StoredRecords{Untouched, Untouched, Untouched}));
}

INSTANTIATE_TEST_SUITE_P(DataFiles, UnreadableFileTest, ::testing::ValuesIn(UnreadableCases),
                         [](const auto& info) { return info.param.name; });

// --- huge files -----------------------------------------------------------------------------

// Each file is its content followed by a terabyte of hole: read to its end it would take hours
// and, held whole, more memory than there is. Only what the format asks for is read.
class HugeDataFileTest : public RecordsFixture, public ::testing::Test {};

TEST_F(HugeDataFileTest, IsReadOnlyAsFarAsItsFormatGoes) {
    constexpr std::uintmax_t Terabyte = std::uintmax_t{1} << 40;
    // 513 lines fill every entry, so the reader has to stop there and not look for the end of the
    // file.
    testing_support::MakeSparseFile(datFile("roll.dat"), NumberedLines(513), Terabyte);
    // The third value has no line end; the hole after it reads as NUL bytes. The first NUL ends
    // the number, and the reader must stop at that point, because skipping the rest of this line
    // would mean reading the whole hole.
    testing_support::MakeSparseFile(datFile("my.dat"), "150\r\n3\r\n1", Terabyte);

    LoadGameData(datFolder(), datFolder(), MissingRecords::Fail);
    EXPECT_EQ(std::vector<std::string>(RollLines.begin(), RollLines.end()), NumberedLineTexts(513));
    EXPECT_EQ(CurrentStoredRecords(), (StoredRecords{150, 3, 1}));
}

// --- a player's own records, apart from the data --------------------------------------------

enum class PlayersRecords { NotMadeYet, Stored, Folder, DanglingLink };

struct PlayersRecordsCase {
    const char* name;
    PlayersRecords state;
    // Whether the load must throw; afterLoad is compared in both outcomes.
    bool fails;
    StoredRecords afterLoad;
};

// MissingRecords::ReadAsZeros excuses only a name with nothing at all behind it. A folder or a
// dangling link there is still an error, and then the records keep 9999 and do not become 0.
const PlayersRecordsCase PlayersRecordsCases[] = {
    {"NotMadeYetReadsAsZeros", PlayersRecords::NotMadeYet, false, {0, 0, 0}},
    {"StoredOnesAreRead", PlayersRecords::Stored, false, {150, 3, 1}},
    {"FolderInTheWayFails", PlayersRecords::Folder, true, {Untouched, Untouched, Untouched}},
    {"DanglingLinkFails", PlayersRecords::DanglingLink, true, {Untouched, Untouched, Untouched}},
};

class PlayersRecordsTest : public RecordsFixture, public ::testing::TestWithParam<PlayersRecordsCase> {
protected:
    std::filesystem::path recordsFile() const { return records_.path() / "my.dat"; }

    // A second folder for the player, apart from the fixture's dat/ folder, so the two arguments
    // of LoadGameData differ here.
    TempFolder records_;
};

// roll.dat comes from the data folder and my.dat from the player's folder only; a my.dat in
// the data folder is not looked at.
TEST_P(PlayersRecordsTest, ReadsMyDatFromThePlayersFolder) {
    const PlayersRecordsCase& c = GetParam();
    writeDatFile("roll.dat", StandardRoll);
    // A decoy: a load that looked at this file would give 7, 7, 7, which no case expects.
    writeDatFile("my.dat", "7\r\n7\r\n7\r\n");
    switch (c.state) {
        case PlayersRecords::NotMadeYet:
            break;
        case PlayersRecords::Stored:
            WriteFileBytes(recordsFile(), "150\r\n3\r\n1\r\n");
            break;
        case PlayersRecords::Folder:
            std::filesystem::create_directory(recordsFile());
            break;
        case PlayersRecords::DanglingLink:
            // The target is not created, so opening the file fails as if nothing were there, yet
            // the link itself exists.
            std::filesystem::create_symlink(records_.path() / "gone", recordsFile());
            break;
    }

    try {
        LoadGameData(datFolder(), records_.path(), MissingRecords::ReadAsZeros);
        // Reached only when nothing was thrown, so a case that should fail is caught here and one
        // that should not in the handler.
        EXPECT_FALSE(c.fails) << "no error";
    } catch (const GameDataError& error) {
        EXPECT_TRUE(c.fails) << error.what();
        EXPECT_EQ(error.file(), recordsFile());
    }
    EXPECT_EQ(CurrentStoredRecords(), c.afterLoad);
    // Holds for the failing cases too, since the roll is read before the player's records.
    EXPECT_EQ(RollLines[0], "first");
}

INSTANTIATE_TEST_SUITE_P(RecordsFile, PlayersRecordsTest, ::testing::ValuesIn(PlayersRecordsCases),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace game::test
