/*
 * Checks how an integer is read from a section and key of an INI file: which lines count, how much
 * of a value is taken, when the caller's default comes back and where a bare file name is looked
 * for. Most cases are table rows that share one test body, which writes the row's contents to a
 * file in a temporary folder and reads one key back. A smaller table reads the value as text,
 * where an empty optional takes the place of the default. The location tests set XDG_CONFIG_HOME
 * and HOME before they read, because the search for a bare name depends on them.
 */
#include "platform/profile.h"

#include <gtest/gtest.h>

#include "tests/platform/scoped_environment.h"
#include "tests/support/temp_folder.h"
#include "tests/support/non_regular_files.h"

namespace platform = sonomerge::platform;

namespace {

using testing_support::ScopedEnvironment;
using testing_support::TempFolder;

// One file and one lookup in it. The contents are a std::string because some rows are put together
// at run time from runs of up to a megabyte.
struct ProfileCase {
    const char* name;
    std::string contents;
    const char* section;
    const char* key;
    // No row has -7 in its file, so a result of -7 can only mean that the default was used.
    int32_t expected;  // the default is always -7
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ProfileCase. It prints the name alone, which keeps megabyte contents out of the test output.
void PrintTo(const ProfileCase& c, std::ostream* os) { *os << c.name; }

class ProfileValues : public ::testing::TestWithParam<ProfileCase> {};

TEST_P(ProfileValues, ReadsLikeThePrivateProfileReader) {
    const ProfileCase& c = GetParam();
    TempFolder folder;
    // Each row gets a folder of its own, and the file is read by the path returned here, so the
    // configuration folder plays no part.
    const std::string file = folder.write("SETTINGS.INI", c.contents);
    EXPECT_EQ(platform::GetPrivateProfileInt(c.section, c.key, -7, file.c_str()), c.expected);
}

// Reading stops at the first character that is no digit, so "1001 bytes" gives 1001; a sign or a
// word without digits gives the default. Sections with the same name are searched as if they were
// one, and the first matching key wins. Values wrap at 32 bits: 4294967297 is 2^32 + 1 and reads
// as 1. The byte order mark has to be skipped, or the first line would not begin with its bracket.
// Each row's name becomes part of a test name, so it must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(
    Rules, ProfileValues,
    ::testing::Values(
        ProfileCase{"plain", "[default]\nRemix=2\n", "default", "Remix", 2},
        ProfileCase{"section_case", "[DeFault]\nRemix=2\n", "default", "Remix", 2},
        ProfileCase{"key_case", "[default]\nREMIX=2\n", "default", "remix", 2},
        ProfileCase{"blanks_trimmed", "[default]\n  Remix  =   42   \n", "default", "Remix", 42},
        ProfileCase{"indented_key_after_another", "[default]\nRemix=2\n  WaveBlocks=4\n", "default", "WaveBlocks", 4},
        ProfileCase{"indented_section", "[general]\ndebug=1\n  [default]\nRemix=2\n", "default", "Remix", 2},
        ProfileCase{"negative", "[general]\nWaveOutDevice=-3\n", "general", "WaveOutDevice", -3},
        ProfileCase{"plus_sign", "[general]\nWaveOutDevice=+5\n", "general", "WaveOutDevice", 5},
        ProfileCase{"trailing_text_ignored", "[default]\nWaveBlockLen=1001 bytes\n", "default", "WaveBlockLen", 1001},
        ProfileCase{"garbage_gives_default", "[default]\nRemix=two\n", "default", "Remix", -7},
        ProfileCase{"empty_value_gives_default", "[default]\nRemix=\n", "default", "Remix", -7},
        ProfileCase{"sign_only_gives_default", "[default]\nRemix=-\n", "default", "Remix", -7},
        ProfileCase{"missing_key", "[default]\nRemix=2\n", "default", "WaveBlocks", -7},
        ProfileCase{"missing_section", "[default]\nRemix=2\n", "general", "Remix", -7},
        ProfileCase{"key_of_other_section", "[general]\nRemix=2\n[default]\nWaveBlocks=4\n", "default", "Remix", -7},
        ProfileCase{"first_occurrence_wins", "[default]\nRemix=2\nRemix=3\n", "default", "Remix", 2},
        ProfileCase{"repeated_section", "[default]\nA=1\n[other]\nB=2\n[default]\nRemix=5\n", "default", "Remix", 5},
        ProfileCase{"name_with_blanks", "[not compatible]\nSystem audio output device=1\n", "not compatible",
                    "System audio output device", 1},
        ProfileCase{"name_with_colon", "[not compatible]\nHDA Intel: Analog (hw:0,0)=1\n", "not compatible",
                    "HDA Intel: Analog (hw:0,0)", 1},
        ProfileCase{"colon_is_no_separator", "[default]\nRemix:2\n", "default", "Remix", -7},
        ProfileCase{"comments_skipped", "; Remix=9\n[default]\n;Remix=8\nRemix=2\n", "default", "Remix", 2},
        ProfileCase{"crlf_lines", "[default]\r\nRemix=2\r\n", "default", "Remix", 2},
        ProfileCase{"wraps_beyond_32_bits", "[default]\nValue=4294967297\n", "default", "Value", 1},
        ProfileCase{"byte_order_mark", "\xEF\xBB\xBF[default]\nRemix=2\n", "default", "Remix", 2}),
    [](const auto& info) { return info.param.name; });

// Lines of any length are one line each: the end of a long comment is no key, a long value or
// blank run still belongs to its key.
INSTANTIATE_TEST_SUITE_P(
    LongLines, ProfileValues,
    ::testing::Values(
        ProfileCase{"comment", "[default]\n;" + std::string(198, 'x') + "SamplesPerSec=44\n", "default",
                    "SamplesPerSec", -7},
        ProfileCase{"comment_of_a_megabyte", "[default]\n#" + std::string(1 << 20, 'x') + "Remix=2\nRemix=3\n",
                    "default", "Remix", 3},
        ProfileCase{"blanks_before_the_value", "[default]\nRemix=" + std::string(5000, ' ') + "2\n", "default", "Remix",
                    2},
        ProfileCase{"blanks_after_the_key", "[default]\nRemix" + std::string(300, '\t') + "=4\n", "default", "Remix",
                    4},
        ProfileCase{"key_that_starts_like_the_wanted_one", "[default]\nRemix" + std::string(300, 'x') + "=9\nRemix=2\n",
                    "default", "Remix", 2},
        ProfileCase{"section_that_starts_like_the_wanted_one",
                    "[default" + std::string(300, 'x') + "]\nRemix=9\n[default]\nRemix=2\n", "default", "Remix", 2},
        ProfileCase{"value_line_of_a_megabyte", "[default]\nRemix=2" + std::string(1 << 20, 'x') + "Remix=3\n",
                    "default", "Remix", 2}),
    [](const auto& info) { return info.param.name; });

// The integer as written, for a reader that checks the whole value: every digit is kept, and
// nothing comes where the integer reader gives its default.
TEST(ProfileText, KeepsTheSignAndEveryDigit) {
    // The text keeps what a conversion would lose: the plus sign, and digits beyond any integer
    // type. Blanks before the number and whatever follows its digits are dropped, so "  +5 blocks"
    // gives "+5". A missing key and a value without digits both give an empty optional, so a
    // caller cannot tell the two apart.
    const struct {
        const char* line;
        std::optional<std::string> text;
    } cases[] = {
        {"Value=42", "42"},
        {"Value=  +5 blocks", "+5"},
        {"Value=-2147483648", "-2147483648"},
        {"Value=99999999999999999999999;x", "99999999999999999999999"},
        {"Value=two", std::nullopt},
        {"Value=-", std::nullopt},
        {"Other=1", std::nullopt},
    };
    TempFolder folder;
    for (const auto& c : cases) {
        // Written under the same name for every case, so a reader that held on to the contents of
        // the previous file would fail from the second case on.
        const std::string file = folder.write("SETTINGS.INI", std::string("[default]\n") + c.line + "\n");
        EXPECT_EQ(platform::GetPrivateProfileIntText("default", "Value", file.c_str()), c.text) << c.line;
    }
    // Never created: a missing file gives no text, just as a missing key does.
    const std::string missing = (folder.path() / "NONE.INI").string();
    EXPECT_EQ(platform::GetPrivateProfileIntText("default", "Value", missing.c_str()), std::nullopt);
}

class ProfileNonRegular : public ::testing::TestWithParam<testing_support::NonRegularFile> {};

// A FIFO would block the reader for ever and /dev/zero make it spin: both read as a missing file.
TEST_P(ProfileNonRegular, GivesDefault) {
    TempFolder folder;
    const std::filesystem::path path = folder.path() / "SONOMERGE.INI";
    // Puts the special file where the settings file would be; the reader has to notice its kind
    // before it reads from it.
    GetParam().make(path);
    EXPECT_EQ(platform::GetPrivateProfileInt("default", "Remix", 11, path.c_str()), 11);
}

// Makes one test for each kind of file in the shared list, named after the kind.
INSTANTIATE_TEST_SUITE_P(Kinds, ProfileNonRegular, ::testing::ValuesIn(testing_support::NonRegularFiles),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ProfileLocation, MissingFileGivesDefault) {
    TempFolder folder;
    const std::string missing = (folder.path() / "NONE.INI").string();
    EXPECT_EQ(platform::GetPrivateProfileInt("default", "Remix", 11, missing.c_str()), 11);
}

TEST(ProfileLocation, BareNameIsFoundInTheConfigurationFolder) {
    TempFolder folder;
    folder.write("SONOMERGE.INI", "[default]\nRemix=2\n");
    // A bare name has no folder part, so it is looked for in the folder this variable names. The
    // default below is 1 and the file says 2, so a result of 2 proves that the file was found.
    ScopedEnvironment config("XDG_CONFIG_HOME", folder.path().string());
    EXPECT_EQ(platform::GetPrivateProfileInt("default", "Remix", 1, "SONOMERGE.INI"), 2);
}

TEST(ProfileLocation, WithoutXdgConfigHomeTheHomeConfigFolderIsUsed) {
    TempFolder home;
    std::filesystem::create_directories(home.path() / ".config");
    home.write(".config/SONOMERGE.INI", "[default]\nRemix=2\n");
    ScopedEnvironment config("XDG_CONFIG_HOME", std::nullopt);
    // Points at the temporary folder, so that .config below it is searched and not the one of the
    // user who runs the tests.
    ScopedEnvironment homeVariable("HOME", home.path().string());
    EXPECT_EQ(platform::GetPrivateProfileInt("default", "Remix", 1, "SONOMERGE.INI"), 2);
}

TEST(ProfileLocation, RelativeXdgConfigHomeIsIgnored) {
    TempFolder home;
    // The XDG base directory rules demand an absolute path here and have a relative one ignored.
    ScopedEnvironment config("XDG_CONFIG_HOME", "relative/folder");
    // This home folder is empty, so a fallback to its .config finds nothing and the default is
    // certain, whatever settings the user running the tests has.
    ScopedEnvironment homeVariable("HOME", home.path().string());
    EXPECT_EQ(platform::GetPrivateProfileInt("default", "Remix", 1, "SONOMERGE.INI"), 1);
}

TEST(ProfileLocation, NoHomeAndNoConfigFolderGivesDefault) {
    // With neither variable there is no folder to search, and the reader has to answer with the
    // default instead of failing.
    ScopedEnvironment config("XDG_CONFIG_HOME", std::nullopt);
    ScopedEnvironment homeVariable("HOME", std::nullopt);
    EXPECT_EQ(platform::GetPrivateProfileInt("default", "Remix", 1, "SONOMERGE.INI"), 1);
}

}  // namespace
