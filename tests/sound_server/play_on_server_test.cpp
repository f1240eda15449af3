// sonomerge-play on a private PulseAudio server with two outputs, "Speakers" listed first and
// "Headphones" the default: the numbers of the outputs, the output each WaveOutDevice picks,
// and what the chosen sink receives against what sonomerge-render emits for the same play.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "tests/support/whole_files.h"
#include "tests/support/build_folders.h"
#include "heard_sound.h"
#include "sound_server.h"

namespace sound_server {
namespace {

std::filesystem::path BuiltDat(const std::string& name) { return testing_support::BuiltProgramFolder() / "dat" / name; }

// An exitCode of -1 means that the program did not exit by itself.
struct PlayRun {
    int exitCode = -1;
    std::string out;
};

class PlayOnServer : public ::testing::Test {
protected:
    // The config folder has to exist before the settings are written into it. Each test starts
    // from empty settings, so without a writeIni of its own it runs on the default output.
    PlayOnServer() : server_(SpeakersAndHeadphones(), DefaultSinkName) {
        std::filesystem::create_directory(server_.folder() / "config");
        writeIni("");
    }

    void writeIni(const std::string& text) const { sound_server::WriteByteExactIni(server_.folder() / "config", text); }

    // Runs sonomerge-play to its end. The server's environment and the config folder are given to
    // the child alone, leaving the test process unchanged. Errors go to a file of their own, so
    // that out can be compared exactly.
    PlayRun play(const std::vector<std::string>& arguments) const {
        std::vector<std::string> argv{(testing_support::BuiltProgramFolder() / "sonomerge-play").string()};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        auto environment = server_.clientEnvironment();
        environment["XDG_CONFIG_HOME"] = (server_.folder() / "config").string();
        const auto out = server_.folder() / "play.out";
        const ExitStatus status = RunProgram(
            argv,
            ChildOptions().withEnvironment(environment).withOutput(out).withErrors(server_.folder() / "play.err"));
        return {status.exited ? status.code : -1, testing_support::ReadFileBytes(out)};
    }

    // The name must be one of the server's sinks, as the search result is used unchecked. The
    // reference points into server_'s own list.
    const NullSink& sink(const std::string& name) const {
        return *std::find_if(server_.sinks().begin(), server_.sinks().end(),
                             [&](const NullSink& sink) { return sink.name == name; });
    }

    SoundServer server_;
};

// The server lists Speakers first, so this order shows that the default is moved to number 0 and
// the other output becomes 1.
TEST_F(PlayOnServer, ListsTheDefaultOutputFirstThenTheOthers) {
    const PlayRun run = play({"--list"});

    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, "0: Headphones, 1 channel (default output)\n1: Speakers, 2 channels\n");
}

// deviceLine holds the name the program prints, while sink is the server's name for the same
// output, as in Headphones and headphones.
struct DeviceCase {
    const char* name;
    const char* ini;
    const char* deviceLine;
    const char* sink;
};

const DeviceCase DeviceCases[] = {
    {"NoIniPlaysOnTheDefault", "", "device: Headphones", "headphones"},
    {"DeviceZeroIsTheDefault", "[general]\nWaveOutDevice=0\n", "device: Headphones", "headphones"},
    {"WaveMapperIsTheDefault", "[general]\nWaveOutDevice=-1\n", "device: Headphones", "headphones"},
    {"DeviceOneIsTheOtherOutput", "[general]\nWaveOutDevice=1\n", "device: Speakers", "speakers"},
};

class DeviceChoice : public PlayOnServer, public ::testing::WithParamInterface<DeviceCase> {};

TEST_P(DeviceChoice, PlaysOnTheChosenSinkOnly) {
    writeIni(GetParam().ini);
    // Both recordings start before the program does, so neither can miss the play, and a sound on
    // the wrong sink is caught too.
    MonitorRecording speakers(server_, sink("speakers"));
    MonitorRecording headphones(server_, sink("headphones"));

    const PlayRun run = play({BuiltDat("2.wav").string()});

    ASSERT_EQ(run.exitCode, 0);
    // Only the first line names the device. If there is no newline, find gives npos and the whole
    // output is compared.
    EXPECT_EQ(run.out.substr(0, run.out.find('\n')), GetParam().deviceLine);
    // An empty recording counts as silent, so the chosen sink fails the check below if it recorded
    // nothing.
    const auto silent = [](const std::vector<uint8_t>& recording, uint8_t silence) {
        return std::all_of(recording.begin(), recording.end(), [&](uint8_t b) { return b == silence; });
    };
    const std::vector<uint8_t> onSpeakers = speakers.stop();  // 16-bit: silence is 0
    const std::vector<uint8_t> onHeadphones = headphones.stop();
    const bool toSpeakers = std::string(GetParam().sink) == "speakers";
    // With WaveOutDevice=1 toSpeakers is true: the speakers must hold some byte other than 0, and
    // the headphones, whose samples are unsigned 8-bit, nothing but 128. For the other cases it is
    // the reverse.
    EXPECT_EQ(silent(onSpeakers, 0), !toSpeakers);
    EXPECT_EQ(silent(onHeadphones, 128), toSpeakers);
}

// The case names become part of the test names, so googletest needs them unique and made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(SoundServer, DeviceChoice, ::testing::ValuesIn(DeviceCases),
                         [](const auto& info) { return info.param.name; });

// Each effect gets a recording of its own, so a match cannot come from an earlier play. The first
// effect that fails ends the test, and the trace names it.
TEST_F(PlayOnServer, TheDefaultSinkReceivesEveryEffectByteForByteAsRendered) {
    const char* effects[] = {"1.wav",  "bye.wav", "nya.wav",  "pi.wav",  "2.wav",
                             "nn.wav", "kya.wav", "gara.wav", "ken.wav", "get.wav"};
    for (const char* effect : effects) {
        SCOPED_TRACE(effect);
        const std::vector<uint8_t> rendered = RenderedSound(BuiltDat(effect), server_.folder());
        MonitorRecording headphones(server_, sink("headphones"));

        ASSERT_EQ(play({BuiltDat(effect).string()}).exitCode, 0);

        // The recording is stopped only after play has returned, which is when the program has
        // ended.
        const std::vector<uint8_t> recording = headphones.stop();
        const auto missing = MissingAtStart(recording, rendered);
        ASSERT_TRUE(missing.has_value()) << DescribeMismatch(recording, rendered);
        // The count is at most MostMissingAtStart, 331, so it fits an int. It is kept in the test
        // report even when the test passes.
        RecordProperty(std::string(effect) + " bytes missing at the start", static_cast<int>(*missing));
    }
}

}  // namespace
}  // namespace sound_server
