// The asset tool run as the build runs it, on sources in a temporary folder.
#include "test_files.h"

#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

struct ToolRun {
    int exitCode;
    std::string errors;
};

// A crashed tool is reported as exit code -1, which no test expects, so a crash cannot pass for a
// refusal with code 1. A timeout only records a failure, and the function still returns.
ToolRun runTool(const QStringList& arguments) {
    QProcess tool;
    tool.start(QString::fromStdString((binDir() / "pomlette-assets").string()), arguments);
    EXPECT_TRUE(tool.waitForFinished(60000));
    return {tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1,
            tool.readAllStandardError().toStdString()};
}

// Binary mode keeps each \r\n as written on every platform, and the temporary stream closes at the
// end of the statement, so the tool reads a complete file.
void writeText(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

class AssetToolTest : public testing::Test {
protected:
    // A failed ASSERT in SetUp keeps the test body from running without a folder.
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
    fs::path path(const std::string& name) const { return fs::path(dir_.path().toStdString()) / name; }
    QTemporaryDir dir_;
};

TEST_F(AssetToolTest, WritesFreshRecordsWhenNoneExist) {
    // Nothing here creates the dat folder, so the test passes only if the tool makes it.
    const fs::path records = path("dat/my.dat");
    EXPECT_EQ(runTool({"records", QString::fromStdString(records.string())}).exitCode, 0);
    EXPECT_EQ(readAll(records.string()), "0\r\n0\r\n0\r\n");
}

TEST_F(AssetToolTest, LeavesExistingRecordsByteForByte) {
    const fs::path records = path("my.dat");
    // Values other than the fresh zeros, so that a rewrite would show.
    writeText(records, "150\r\n3\r\n1\r\n");
    EXPECT_EQ(runTool({"records", QString::fromStdString(records.string())}).exitCode, 0);
    EXPECT_EQ(readAll(records.string()), "150\r\n3\r\n1\r\n");
}

class BadIconSizeTest : public AssetToolTest, public testing::WithParamInterface<const char*> {};

TEST_P(BadIconSizeTest, FailsAndLeavesNoOutput) {
    const fs::path source = path("icon.txt");
    const fs::path output = path("icon.png");
    // A valid one-pixel picture, so that the size argument is the only fault.
    writeText(source, "size 1 1\nlegend\n. ffffff\ngrid\n.\n");
    writeText(output, "stale output of an earlier build");

    const ToolRun run =
        runTool({"icon", GetParam(), QString::fromStdString(source.string()), QString::fromStdString(output.string())});

    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.errors.find("is not a number from 1 to 1024"), std::string::npos) << run.errors;
    EXPECT_FALSE(fs::exists(output));
}

// 0 and 1025 lie just outside the range; 48px begins with a number, which must not be enough; the
// empty string still reaches the tool as an argument of its own.
INSTANTIATE_TEST_SUITE_P(Sizes, BadIconSizeTest, testing::Values("0", "-16", "48px", "", "big", "1025"));

struct BadSource {
    // Becomes part of the test's name, so it must be unique and hold only letters, digits and
    // underscores.
    std::string label;
    std::string command;
    std::string text;
    std::string complaint;  // part of the message, after "FILE:LINE: " when a line is at fault
    int line;               // 0 when the fault is the file as a whole
};

// GoogleTest finds this by argument-dependent lookup and shows the label in failures instead of
// the struct's bytes.
void PrintTo(const BadSource& bad, std::ostream* out) { *out << bad.label; }

class BadSourceTest : public AssetToolTest, public testing::WithParamInterface<BadSource> {};

TEST_P(BadSourceTest, FailsNamingThePlaceAndLeavesNoOutput) {
    const BadSource& bad = GetParam();
    // The base_of_itself case names source.txt in its own text, so the file name here has to
    // match.
    const fs::path source = path("source.txt");
    const fs::path output = path("output.bin");
    writeText(source, bad.text);
    writeText(output, "stale output of an earlier build");

    const ToolRun run = runTool({QString::fromStdString(bad.command), QString::fromStdString(source.string()),
                                 QString::fromStdString(output.string())});

    EXPECT_EQ(run.exitCode, 1);
    const std::string place = source.string() + (bad.line ? ":" + std::to_string(bad.line) : std::string()) + ": ";
    EXPECT_NE(run.errors.find(place + bad.complaint), std::string::npos) << run.errors;
    EXPECT_FALSE(fs::exists(output)) << "a stale output would pass for a fresh one";
}

const std::string pictureHead = "size 2 2\nlegend\n. ffffff\nk 000000\ngrid\n";

INSTANTIATE_TEST_SUITE_P(
    Sources, BadSourceTest,
    testing::Values(
        BadSource{"ragged_row", "picture", pictureHead + "..\n.\n", "row is 1 characters, expected 2", 7},
        BadSource{"unknown_character", "picture", pictureHead + "x.\n..\n", "character 'x' is not in the legend", 6},
        BadSource{"grid_of_wrong_size", "picture", pictureHead + "..\n", "the grid must be 2 x 2, it is 2 x 1", 5},
        BadSource{"bad_colour", "picture", "size 1 1\nlegend\n. fffff\ngrid\n.\n", "colour must be six hex digits", 3},
        BadSource{"base_of_itself", "picture", "size 1 1\nbase source.txt 0 0\nlegend\n. ffffff\ngrid\n.\n",
                  "base pictures nest too deep", 2},
        BadSource{"keep_without_base", "picture", "size 1 1\nlegend\n_ keep\ngrid\n_\n", "\"keep\" needs a base", 5},
        BadSource{"sound_too_long", "sound", "length = 2\n[voice]\npitch = 0 440\nlevel = 0 1\n",
                  "length must be 0.1 to 1.5 seconds", 0},
        BadSource{"sound_rate_the_mixer_lacks", "sound", "rate = 8000\n[voice]\npitch = 0 440\nlevel = 0 1\n",
                  "rate must be 11025, 22050 or 44100", 0},
        BadSource{"falling_breakpoints", "sound", "[voice]\nlevel = 0.2 1, 0.1 0\n", "breakpoint times must rise", 2},
        BadSource{"overfull_bar", "tune", "time 4 4\ntrack A\nnotes\nc4/2 c4/1 |\n",
                  "bar 1 of track A holds 2880 ticks, not 1920", 4},
        BadSource{"unclosed_group", "tune", "track A\nnotes\n( c4/4\n", "a \"(\" group is never closed", 0},
        BadSource{"end_inside_roll", "roll", "ありがとう\nend\nまたね\n", "\"end\" would stop the roll here", 2},
        BadSource{"no_code_page_932_form", "roll", "안녕\n", "a character has no code page 932 form", 1},
        BadSource{"tab_in_roll", "roll", "a\tb\n", "control characters", 1},
        BadSource{"level_five_times", "dither",
                  "0 0 0 0 0 1 1 1\n1 2 2 2 2 3 3 3\n3 4 4 4 4 5 5 5\n5 6 6 6 6 7 7 7\n"
                  "7 8 8 8 8 9 9 9\n9 10 10 10 10 11 11 11\n11 12 12 12 12 13 13 13\n13 14 14 14 14 15 15 15\n",
                  "level 0 stands 5 times, not four", 0}),
    [](const testing::TestParamInfo<BadSource>& info) { return info.param.label; });

}  // namespace
