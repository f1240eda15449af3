// sonomerge-play on SDL's dummy and disk drivers: plays finish and the program exits, the
// disk driver records the waves unchanged, failures and the command line.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <thread>

#include "tests/support/whole_files.h"
#include "tests/support/temp_folder.h"
#include "tests/support/wav_builder.h"
#include "tool_process.h"

using namespace testing_support;

namespace {

const Bytes kFirst = Pattern(1000, 1);
const Bytes kSecond = Pattern(500, 60);

class PlayTool : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directory(folder / "config");
        writeWav("first.wav", kFirst);
        writeWav("second.wav", kSecond);
    }

    void writeWav(const std::string& name, const Bytes& samples) const { scratch.write(name, WavImage({}, samples)); }
    ToolRun play(const std::vector<std::string>& arguments, std::map<std::string, std::string> environment = {}) const {
        environment.emplace("XDG_CONFIG_HOME", (folder / "config").string());
        environment.emplace("SDL_AUDIODRIVER", "dummy");
        return RunTool("sonomerge-play", arguments, environment, folder);
    }
    std::string path(const std::string& name) const { return (folder / name).string(); }

    TempFolder scratch;
    const std::filesystem::path folder = scratch.path();
};

const std::string kSessionLines = "device: System audio output device\nformat: 1 x 8 bit, 11025 Hz\n";

TEST_F(PlayTool, PlaysFilesOneAfterAnotherAndExitsWhenTheLastHasFinished) {
    const ToolRun run = play({path("first.wav"), path("second.wav")});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, kSessionLines);
    EXPECT_EQ(run.err, "");
}

TEST_F(PlayTool, MixesFilesOnChannelsOfTheirOwn) {
    const ToolRun run = play({"--mix", path("first.wav"), path("second.wav"), path("first.wav")});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, kSessionLines);
}

TEST_F(PlayTool, DiskDriverRecordsBothWavesUnchangedOneAfterTheOther) {
    const auto recording = folder / "recording.raw";
    const ToolRun run = play({path("first.wav"), path("second.wav")},
                             {{"SDL_AUDIODRIVER", "disk"}, {"SDL_DISKAUDIOFILE", recording.string()}});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::string recorded = ReadDiskRecording(recording);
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

// A click that converts to a single byte is heard and ends like any other sound.
TEST_F(PlayTool, AFileOfOneByteIsHeardAndEnds) {
    writeWav("one.wav", {200});
    const auto recording = folder / "recording.raw";
    const ToolRun run = play({path("one.wav"), path("one.wav")},
                             {{"SDL_AUDIODRIVER", "disk"}, {"SDL_DISKAUDIOFILE", recording.string()}});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    const std::string recorded = ReadDiskRecording(recording);
    EXPECT_EQ(std::count(recorded.begin(), recorded.end(), char(200)), 2);
}

TEST_F(PlayTool, AFileThatCannotBeLoadedIsReportedAndTheOthersPlay) {
    const ToolRun run = play({path("missing.wav"), path("second.wav")});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, kSessionLines);
    EXPECT_EQ(run.err, path("missing.wav") + ": Failed to open wave file " + path("missing.wav") + "\n");
}

TEST_F(PlayTool, WithoutADeviceTheMixerCannotBeSetUp) {
    const ToolRun run = play({path("first.wav")}, {{"SDL_AUDIODRIVER", "no-such-driver"}});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err.rfind("sonomerge-play: ", 0), 0u) << run.err;
}

// The pool holds 100 plays: files beyond it are queued as the ones before them finish. Each
// file is one constant value, so the recording shows the order in which they played.
TEST_F(PlayTool, MoreFilesThanThePoolHoldsPlayInOrder) {
    std::vector<std::string> arguments;
    std::vector<uint8_t> values;
    for (uint8_t value = 1; value <= 120; ++value) {
        const std::string name = "constant-" + std::to_string(value) + ".wav";
        writeWav(name, Constant(60, value));
        arguments.push_back(path(name));
        values.push_back(value);
    }
    const auto recording = folder / "recording.raw";
    const ToolRun run = play(arguments, {{"SDL_AUDIODRIVER", "disk"}, {"SDL_DISKAUDIOFILE", recording.string()}});
    ASSERT_EQ(run.exitCode, 0) << run.err;

    std::vector<uint8_t> heard;
    for (const char byte : ReadDiskRecording(recording))
        if (uint8_t(byte) != 128 && (heard.empty() || heard.back() != uint8_t(byte))) heard.push_back(uint8_t(byte));
    EXPECT_EQ(heard, values);
}

struct StopCase {
    const char* name;
    int signalNumber;
    int exitCode;
};

class PlayStop : public PlayTool, public ::testing::WithParamInterface<StopCase> {};

// SDL takes both signals for itself; the tool still stops at once, in the middle of a sound of
// a minute, and exits as a shell reports a stop by that signal.
TEST_P(PlayStop, EndsThePlayAndExitsWithTheSignalsCode) {
    writeWav("minute.wav", Pattern(60 * 11025));
    const auto tool = std::make_unique<RunningTool>(
        "sonomerge-play", std::vector<std::string>{path("minute.wav")},
        std::map<std::string, std::string>{{"XDG_CONFIG_HOME", (folder / "config").string()},
                                           {"SDL_AUDIODRIVER", "dummy"}},
        folder);
    // The session lines come once the device is taken and the play is about to be queued.
    for (int i = 0; i < 500 && tool->outputSoFar() != kSessionLines; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_EQ(tool->outputSoFar(), kSessionLines);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));

    kill(tool->pid(), GetParam().signalNumber);
    const std::optional<ToolRun> run = tool->waitFor(std::chrono::seconds(20));
    ASSERT_TRUE(run) << "still playing after the signal";
    EXPECT_EQ(run->exitCode, GetParam().exitCode) << run->err;
    EXPECT_EQ(run->err, "");
}

INSTANTIATE_TEST_SUITE_P(Signals, PlayStop,
                         ::testing::Values(StopCase{"SIGINT", SIGINT, 130}, StopCase{"SIGTERM", SIGTERM, 143}),
                         [](const auto& info) { return std::string(info.param.name); });

struct UsageCase {
    const char* name;
    std::vector<std::string> arguments;
    int exitCode;
};

class PlayUsage : public PlayTool, public ::testing::WithParamInterface<UsageCase> {};

TEST_P(PlayUsage, ExitCodes) {
    const ToolRun run = play(GetParam().arguments);
    EXPECT_EQ(run.exitCode, GetParam().exitCode);
    const std::string& text = GetParam().exitCode == 0 ? run.out : run.err;
    EXPECT_NE(text.find("Usage: sonomerge-play"), std::string::npos);
    EXPECT_NE(text.find("Exit status"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    CommandLines, PlayUsage,
    ::testing::Values(UsageCase{"Help", {"--help"}, 0}, UsageCase{"NoFiles", {}, 2},
                      UsageCase{"UnknownOption", {"--loud", "a.wav"}, 2},
                      UsageCase{"TooManyToMix", {"--mix", "1", "2", "3", "4", "5", "6", "7", "8", "9"}, 2}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
