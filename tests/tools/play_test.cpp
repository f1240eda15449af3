// sonomerge-play on SDL's dummy and disk drivers: plays finish and the program exits, the
// disk driver records the waves unchanged, failures and the command line.

#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "tests/mixer/wav_image.h"
#include "tool_process.h"

using namespace testing_support;

namespace {

const Bytes kFirst = Pattern(1000, 1);
const Bytes kSecond = Pattern(500, 60);

class PlayTool : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "sonomerge-play-XXXXXX").string();
        folder = mkdtemp(pattern.data());
        std::filesystem::create_directory(folder / "config");
        writeWav("first.wav", kFirst);
        writeWav("second.wav", kSecond);
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    void writeWav(const std::string& name, const Bytes& samples) const
    {
        const Bytes image = WavImage({}, samples);
        std::ofstream(folder / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
    }
    ToolRun play(const std::vector<std::string>& arguments, std::map<std::string, std::string> environment = {}) const
    {
        environment.emplace("XDG_CONFIG_HOME", (folder / "config").string());
        environment.emplace("SDL_AUDIODRIVER", "dummy");
        return RunTool("sonomerge-play", arguments, environment, folder);
    }
    std::string path(const std::string& name) const { return (folder / name).string(); }

    std::filesystem::path folder;
};

const std::string kSessionLines = "device: System audio output device\nformat: 1 x 8 bit, 11025 Hz\n";

TEST_F(PlayTool, PlaysFilesOneAfterAnotherAndExitsWhenTheLastHasFinished)
{
    const ToolRun run = play({path("first.wav"), path("second.wav")});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, kSessionLines);
    EXPECT_EQ(run.err, "");
}

TEST_F(PlayTool, MixesFilesOnChannelsOfTheirOwn)
{
    const ToolRun run = play({"--mix", path("first.wav"), path("second.wav"), path("first.wav")});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, kSessionLines);
}

TEST_F(PlayTool, DiskDriverRecordsBothWavesUnchangedOneAfterTheOther)
{
    const auto recording = folder / "recording.raw";
    const ToolRun run = play({path("first.wav"), path("second.wav")},
                             {{"SDL_AUDIODRIVER", "disk"}, {"SDL_DISKAUDIOFILE", recording.string()}});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::string recorded = ReadText(recording);
    // Every play loses its last byte (a play ends at its end position); between and around
    // the two waves there is only silence.
    const std::string first(kFirst.begin(), kFirst.end() - 1);
    const std::string second(kSecond.begin(), kSecond.end() - 1);
    const size_t firstAt = recorded.find(first);
    ASSERT_NE(firstAt, std::string::npos);
    const size_t secondAt = recorded.find(second, firstAt + first.size());
    ASSERT_NE(secondAt, std::string::npos);
    std::string rest = recorded;
    rest.erase(secondAt, second.size());
    rest.erase(firstAt, first.size());
    EXPECT_TRUE(std::all_of(rest.begin(), rest.end(), [](char byte) { return uint8_t(byte) == 128; }));
}

TEST_F(PlayTool, AFileThatCannotBeLoadedIsReportedAndTheOthersPlay)
{
    const ToolRun run = play({path("missing.wav"), path("second.wav")});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, kSessionLines);
    EXPECT_EQ(run.err, path("missing.wav") + ": Failed to open wave file " + path("missing.wav") + "\n");
}

TEST_F(PlayTool, WithoutADeviceTheMixerCannotBeSetUp)
{
    const ToolRun run = play({path("first.wav")}, {{"SDL_AUDIODRIVER", "no-such-driver"}});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err.rfind("sonomerge-play: ", 0), 0u) << run.err;
}

struct UsageCase {
    const char* name;
    std::vector<std::string> arguments;
    int exitCode;
};

class PlayUsage : public PlayTool, public ::testing::WithParamInterface<UsageCase> {};

TEST_P(PlayUsage, ExitCodes)
{
    const ToolRun run = play(GetParam().arguments);
    EXPECT_EQ(run.exitCode, GetParam().exitCode);
    const std::string& text = GetParam().exitCode == 0 ? run.out : run.err;
    EXPECT_NE(text.find("Usage: sonomerge-play"), std::string::npos);
    EXPECT_NE(text.find("Exit status"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(CommandLines, PlayUsage, ::testing::Values(
    UsageCase{"Help", {"--help"}, 0},
    UsageCase{"NoFiles", {}, 2},
    UsageCase{"UnknownOption", {"--loud", "a.wav"}, 2},
    UsageCase{"TooManyToMix", {"--mix", "1", "2", "3", "4", "5", "6", "7", "8", "9"}, 2}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
