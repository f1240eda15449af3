// sonomerge-render run headless: scripts with the bytes they must produce, the --info
// lines, completions logged, failures reported per line and the exit codes.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/whole_files.h"
#include "tests/support/temp_folder.h"
#include "tests/support/non_regular_files.h"
#include "tests/support/wav_builder.h"
#include "tool_process.h"

using namespace testing_support;

namespace {

// Unsigned 8-bit samples rest at 128, so silence is a run of 128s and not of zeros. The count is
// in bytes, which for stereo is twice the number of frames.
Bytes silence(size_t count) { return Bytes(count, 128); }

// The count must not exceed the size of bytes, since the end iterator is not checked.
Bytes take(const Bytes& bytes, size_t count) {
    return Bytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(count));
}

// Counts passes in total, while a script's loops= counts the repeats after the first pass: loops=2
// is compared with repeat(..., 3).
Bytes repeat(const Bytes& bytes, int times) {
    Bytes all;
    for (int i = 0; i < times; ++i) all.insert(all.end(), bytes.begin(), bytes.end());
    return all;
}

// The expected silence in the scenarios is worked out from these lengths: 1000 bytes in a run of
// 2048 leave 1048. Changing a length means changing those numbers as well.
const Bytes kRamp = Pattern(1000, 1);
const Bytes kShortRamp = Pattern(500, 50);
const Bytes kLoopRamp = Pattern(300, 3);
// 1000 bytes of stereo are 500 frames of two bytes each.
const Bytes kStereoRamp = Pattern(1000, 9);

// The header settings are left at their defaults, and the scenarios expect such samples back
// unconverted in the default session.
Bytes monoWav(const Bytes& samples) { return WavImage({}, samples); }

// A folder of its own with an empty configuration folder, removed afterwards.
class ToolFolder : public ::testing::Test {
protected:
    // Tests write config/SONOMERGE.INI into this folder, so it has to exist before their bodies
    // run.
    void SetUp() override { std::filesystem::create_directory(folder / "config"); }

    void write(const std::string& name, const std::string& text) const { scratch.write(name, text); }
    void write(const std::string& name, const Bytes& bytes) const { scratch.write(name, bytes); }
    // XDG_CONFIG_HOME points at the test's own folder, so settings of the user who runs the tests
    // do not change the result.
    ToolRun render(std::vector<std::string> arguments) const {
        return RunTool("sonomerge-render", arguments, {{"XDG_CONFIG_HOME", (folder / "config").string()}}, folder);
    }
    std::string path(const std::string& name) const { return (folder / name).string(); }

    TempFolder scratch;
    // Declared after scratch because members are initialised in that order and this one asks
    // scratch for its path.
    const std::filesystem::path folder = scratch.path();
};

// The zero defaults are what readWav returns for a file it does not accept. As no scenario expects
// 0 channels or a rate of 0, such a file fails the comparison even where no samples are expected.
struct WavData {
    uint16_t channels = 0;
    uint32_t rate = 0;
    Bytes samples;
};

// Reads just one layout: a 44-byte header with "fmt " directly followed by "data", PCM, 8 bits a
// sample. A file with further chunks in between gives the empty result.
WavData readWav(const std::filesystem::path& path) {
    const std::string file = ReadFileBytes(path);
    // Low byte first. Each char goes through uint8_t because a signed char of 128 or more would
    // otherwise spread its sign into the high byte. The bytes 0x11 0x2B give 0x2B11, which is
    // 11025.
    const auto u16 = [&](size_t at) { return uint16_t(uint8_t(file[at]) | uint8_t(file[at + 1]) << 8); };
    const auto u32 = [&](size_t at) { return uint32_t(u16(at)) | uint32_t(u16(at + 2)) << 16; };
    // The size is tested first, so the fixed offsets after it are known to exist. Offset 20 holds
    // the format tag, 1 for PCM, and offset 34 the bits per sample.
    if (file.size() < 44 || file.compare(0, 4, "RIFF") != 0 || file.compare(8, 8, "WAVEfmt ") != 0 ||
        file.compare(36, 4, "data") != 0 || u16(20) != 1 || u16(34) != 8)
        return {};
    const uint32_t length = u32(40);
    // A file cut short is refused, but bytes after the samples are accepted, such as the pad byte
    // that follows an odd length.
    if (file.size() < 44 + length) return {};
    // The slice follows the header's length and not the file's size, which keeps a pad byte out of
    // the samples.
    return {u16(22), u32(24), Bytes(file.begin() + 44, file.begin() + 44 + length)};
}

// The cases fill this by position, so the order of the fields matters. The last three have
// defaults, and most cases stop at expected.
struct Scenario {
    const char* name;
    std::vector<std::string> options;
    std::string ini;
    std::map<std::string, Bytes> files;
    // One command to a line. Messages count lines from 1, with comments and blank lines included.
    std::string script;
    Bytes expected;
    std::string errors = "";  // "{dir}" stands for the scenario's folder
    // The whole log file, one line for each notice. The empty default therefore also asserts that
    // no play was announced.
    std::string log = "";
    uint16_t channels = 1;
};

class RenderScenarios : public ToolFolder, public ::testing::WithParamInterface<Scenario> {};

TEST_P(RenderScenarios, ProduceTheExpectedBytes) {
    const Scenario& scenario = GetParam();
    // Written even when empty. The tool takes it into account only when the options include --ini.
    write("config/SONOMERGE.INI", scenario.ini);
    for (const auto& [name, bytes] : scenario.files) write(name, bytes);
    write("script.txt", scenario.script);
    std::vector<std::string> arguments = scenario.options;
    // The two positional arguments, script and output, come last, after the scenario's options and
    // the log with its path.
    for (const std::string& argument : {std::string("--log"), path("log.txt"), path("script.txt"), path("out.wav")})
        arguments.push_back(argument);

    const ToolRun run = render(arguments);
    std::string errors = scenario.errors;
    // Replaces the five characters of each "{dir}" in turn, so "{dir}missing.wav" becomes the
    // folder's path, a slash and the name. The search restarts from the front each time and ends
    // when no mark is left.
    for (size_t at; (at = errors.find("{dir}")) != std::string::npos;) errors.replace(at, 5, folder.string() + "/");
    // Zero even for scenarios whose commands fail: a failed command is reported with its line
    // number and the script goes on.
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.err, errors);
    EXPECT_EQ(ReadFileBytes(folder / "log.txt"), scenario.log);
    const WavData out = readWav(folder / "out.wav");
    EXPECT_EQ(out.channels, scenario.channels);
    EXPECT_EQ(out.rate, 11025u);
    EXPECT_EQ(out.samples, scenario.expected);
}

// The first wave has 100 bytes, but with loops=65535 it lasts over 6.5 million, far longer than
// the scripts run. Only a flush ends it.
const std::map<std::string, Bytes> kEndlessAndAnother{{"e.wav", monoWav(Constant(100, 140))},
                                                      {"b.wav", monoWav(Constant(1000, 160))}};
// An older script's word: every play starts at the next frame now, as "immediate" asked.
const std::string kImmediateScript =
    "open all\nload e e.wav\nload b b.wav\nplay 0 e loops=65535\n"
    "run 10\nplay 1 b immediate\nrun 8192\nflush 0\nrun 100\n";
// The play with "immediate" is the sixth line of the script above.
const std::string kImmediateNote = "line 6: \"immediate\" is ignored: every play starts at the next frame\n";
// Distances from 128 add up: 140 is +12 and 160 is +32, so both together give 172. The first run
// plays 10 bytes of e alone. Of the next 8192 bytes, 1000 carry both waves and 7192 carry e again.
// After the flush, 100 bytes are silent.
const Bytes kImmediateBytes = Concat({Constant(10, 140), Constant(1000, 172), Constant(7192, 140), silence(100)});

// One channel and one play, mixed over 2048 bytes. SilenceBeforeTheFirstPlay puts a line in front
// of it.
const std::string kPlayOne = "open 0\nload a a.wav\nplay 0 a\nrun 2048\n";

// In SumClampedOnlyAtTheEnd, 228 is +100 and 28 is -100. The three plays add up to +100, so 228
// comes out; clamping after the first two would give 255 and then 155. In LoopsBackToBack, loops=2
// means three passes of 300 bytes, and 124 of 1024 stay silent. Notices count frames from the
// start of the output: a one-byte play begun after 2048 frames ends at 2049.
INSTANTIATE_TEST_SUITE_P(
    Scripts, RenderScenarios,
    ::testing::Values(Scenario{"OnePlayInABlock",
                               {},
                               "",
                               {{"a.wav", monoWav(kRamp)}},
                               "# a play is mixed to its last byte\n\n" + kPlayOne,
                               Concat({kRamp, silence(1048)})},
                      Scenario{"LoadedFromMemory",
                               {},
                               "",
                               {{"a.wav", monoWav(kRamp)}},
                               "open 0\nload a a.wav memory\nplay 0 a\nrun 2048\n",
                               Concat({kRamp, silence(1048)})},
                      Scenario{"SumClampedOnlyAtTheEnd",
                               {},
                               "",
                               {{"hi.wav", monoWav(Constant(1000, 228))}, {"lo.wav", monoWav(Constant(1000, 28))}},
                               "open all\nload hi hi.wav\nload lo lo.wav\n"
                               "play 0 hi wait\nplay 1 hi wait\nplay 2 lo\nrun 2048\n",
                               Concat({Constant(1000, 228), silence(1048)})},
                      Scenario{"LoopsBackToBack",
                               {},
                               "",
                               {{"a.wav", monoWav(kLoopRamp)}},
                               "open 0\nload a a.wav\nplay 0 a loops=2\nrun 1024\n",
                               Concat({repeat(kLoopRamp, 3), silence(124)})},
                      Scenario{"TwoPlaysOnOneChannelFollowEachOther",
                               {},
                               "",
                               {{"a.wav", monoWav(kRamp)}, {"b.wav", monoWav(kShortRamp)}},
                               "open 0\nload a a.wav\nload b b.wav\nplay 0 a wait\nplay 0 b\nrun 2048\n",
                               Concat({kRamp, kShortRamp, silence(548)})},
                      // Nothing is written ahead: the second play follows the first where it ends.
                      Scenario{"APlayQueuedLaterFollowsTheChannelsLastPlay",
                               {},
                               "",
                               {{"a.wav", monoWav(kRamp)}, {"b.wav", monoWav(kShortRamp)}},
                               "open 0\nload a a.wav\nload b b.wav\nplay 0 a\nrun 500\nplay 0 b\nrun 6500\n",
                               Concat({kRamp, kShortRamp, silence(7000 - 1000 - 500)})},
                      Scenario{"NoticeAtTheFrameWhereThePlayEnds",
                               {},
                               "",
                               {{"a.wav", monoWav(kRamp)}},
                               "open 0\nload a a.wav\nplay 0 a notify\nrun 4096\n",
                               Concat({kRamp, silence(3096)}),
                               "",
                               "notice 1000 channel 0 wave a\n"},
                      Scenario{"APlayOfOneByteIsHeardAndAnnounced",
                               {},
                               "",
                               {{"o.wav", monoWav({200})}},
                               "open 0\nload o o.wav\nplay 0 o notify\nrun 2048\nplay 0 o notify\nrun 2048\n",
                               Concat({Constant(1, 200), silence(2047), Constant(1, 200), silence(2047)}),
                               "",
                               "notice 1 channel 0 wave o\nnotice 2049 channel 0 wave o\n"},
                      // A run that stops where a play ends announces it before it returns.
                      Scenario{"ARunToThePlaysEndAnnouncesIt",
                               {},
                               "",
                               {{"a.wav", monoWav(kRamp)}},
                               "open 0\nload a a.wav\nplay 0 a notify\nrun 1000\n",
                               kRamp,
                               "",
                               "notice 1000 channel 0 wave a\n"},
                      // Without a ramp the flush cuts the play at the next frame.
                      Scenario{"AnOlderScriptsImmediateIsNotedAndPlaysAtOnce",
                               {"--ramp", "0"},
                               "",
                               kEndlessAndAnother,
                               kImmediateScript,
                               kImmediateBytes,
                               kImmediateNote},
                      // The INI's Remix is the classic session's: a Mixer has nothing to re-mix.
                      Scenario{"TheIniRemixKeyChangesNothing",
                               {"--ini", "--ramp", "0"},
                               "[default]\nRemix=2\n",
                               kEndlessAndAnother,
                               kImmediateScript,
                               kImmediateBytes,
                               kImmediateNote},
                      Scenario{"SilenceBeforeTheFirstPlay",
                               {},
                               "",
                               {{"a.wav", monoWav(kRamp)}},
                               "run 100\n" + kPlayOne,
                               Concat({silence(100), kRamp, silence(1048)})},
                      // A wave at twice the rate, halved as the classic entries halve it.
                      Scenario{"WholeFactorRates",
                               {"--whole-factor-rates"},
                               "",
                               {{"h.wav", WavImage({.rate = 22050}, Constant(2000, 160))}},
                               "open 0\nload h h.wav\nplay 0 h\nrun 2048\n",
                               Concat({Constant(1000, 160), silence(1048)})},
                      Scenario{"StereoSession",
                               {"--stereo"},
                               "",
                               {{"s.wav", WavImage({.channels = 2}, kStereoRamp)}},
                               "open 0\nload s s.wav\nplay 0 s\nrun 2048\n",
                               Concat({kStereoRamp, silence(1048)}),
                               "",
                               "",
                               2},
                      Scenario{"MixerFailuresAreReportedAndTheScriptGoesOn",
                               {},
                               "",
                               {{"a.wav", monoWav(kRamp)}},
                               "load a a.wav\nplay 0 a\nload b missing.wav\nplay 0 b\nopen 9\nopen 0\nopen 0\n",
                               {},
                               "line 2: You must open a channel before you can play a wave\n"
                               "line 3: Failed to open {dir}missing.wav: No such file or directory\n"
                               "line 4: nil wave pointer passed to SonomergePlay!\n"
                               "line 5: Invalid channel number\n"
                               "line 7: The channel has already been opened\n"},
                      Scenario{"EndReleasesEverything",
                               {},
                               "",
                               {{"a.wav", monoWav(kRamp)}},
                               "open 0\nload a a.wav\nplay 0 a\nrun 100\nend\nrun 100\nplay 0 a\n",
                               Concat({take(kRamp, 100), silence(100)}),
                               "line 7: The script has ended the mixer\n"},
                      // Freed while its play sounds: silent from the next frame, never announced.
                      Scenario{"AWaveFreedMidPlayIsSilentAndUnannounced",
                               {"--ramp", "0"},
                               "",
                               {{"a.wav", monoWav(kRamp)}},
                               "open 0\nload a a.wav\nplay 0 a notify\nrun 500\nfree a\nrun 1000\n",
                               Concat({take(kRamp, 500), silence(1000)})},
                      // A long run is emitted in pieces; together they are the run's bytes, nothing lost or doubled.
                      Scenario{"LongRunEmittedInPieces",
                               {"--ramp", "0"},
                               "",
                               {{"e.wav", monoWav(Constant(100, 140))}},
                               "open 0\nload e e.wav\nplay 0 e loops=65535\nrun 200000\nflush 0\nrun 70000\n",
                               Concat({Constant(200000, 140), silence(70000)})},
                      Scenario{"AFreedWaveIsGone",
                               {},
                               "",
                               {{"a.wav", monoWav(kRamp)}},
                               "open 0\nload a a.wav\nfree a\nplay 0 a\nfree a\nrun 10\n",
                               silence(10),
                               "line 4: nil wave pointer passed to SonomergePlay!\nline 5: No wave is loaded as a\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// A script with one line the parser must refuse.
struct BadLine {
    const char* name;
    std::string script;
    // Counted from 1 over the raw lines, so a leading comment makes a bad second line number 2.
    int line;
};

class RenderSyntax : public ToolFolder, public ::testing::WithParamInterface<BadLine> {};

// Exit code 2 stands for input the tool does not understand, unlike the 0 of a script whose
// commands merely failed while running.
TEST_P(RenderSyntax, ALineNotUnderstoodStopsBeforeAnythingIsWritten) {
    write("script.txt", GetParam().script);
    const ToolRun run = render({path("script.txt"), path("out.wav")});
    EXPECT_EQ(run.exitCode, 2);
    // A search backwards from position 0 can match only at the very start, so this is a prefix
    // test. The wording after the line number is left open.
    EXPECT_EQ(run.err.rfind("line " + std::to_string(GetParam().line) + ": ", 0), 0u) << run.err;
    // One line break means one message: the tool does not go on to list further errors.
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_FALSE(std::filesystem::exists(folder / "out.wav"));
}

// Several scripts use channels or waves that were not opened or loaded, yet the bad word is what
// gets reported, because the parse comes before any command runs. The loop count 65536 lies one
// above the 65535 that other scripts use. In RunNegative the two blank lines count, which makes
// the bad line the third.
INSTANTIATE_TEST_SUITE_P(
    Scripts, RenderSyntax,
    ::testing::Values(BadLine{"UnknownCommand", "open 0\nplya 0 a\n", 2},
                      BadLine{"ActivateWhat", "activate maybe\n", 1},
                      // The classic entries' calls that a Mixer has not.
                      BadLine{"Activate", "open 0\nactivate on\n", 2}, BadLine{"OpenCount", "open count 3\n", 1},
                      BadLine{"FlushWithoutRemix", "open 0\nflush 0 noremix\n", 2},
                      BadLine{"OpenWithoutChannel", "# comment\nopen\n", 2},
                      BadLine{"ChannelNotANumber", "open zero\n", 1}, BadLine{"FlushOption", "flush 0 later\n", 1},
                      BadLine{"LoadTooFewWords", "load a\n", 1}, BadLine{"LoadOption", "load a a.wav disk\n", 1},
                      BadLine{"PlayOption", "play 0 a soon\n", 1}, BadLine{"LoopsTooMany", "play 0 a loops=65536\n", 1},
                      BadLine{"RunNegative", "\n\nrun -1\n", 3}, BadLine{"EndWithWords", "end now\n", 1}),
    [](const auto& info) { return std::string(info.param.name); });

// The options are given without --info, which the test adds itself.
struct InfoCase {
    const char* name;
    std::vector<std::string> options;
    std::string ini;
    std::string lines;
};

// The last line of each expected description, whatever the format.
const std::string kNothingAhead = "output: mixed as it is rendered, nothing written ahead\n";

class RenderInfo : public ToolFolder, public ::testing::WithParamInterface<InfoCase> {};

TEST_P(RenderInfo, DescribesTheSession) {
    // The file is there in each case, so Defaults can show that its rate is ignored without --ini.
    write("config/SONOMERGE.INI", GetParam().ini);
    std::vector<std::string> arguments = GetParam().options;
    arguments.push_back("--info");
    const ToolRun run = render(arguments);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // The whole output is compared, so an extra or reordered line fails too.
    EXPECT_EQ(run.out, GetParam().lines);
}

INSTANTIATE_TEST_SUITE_P(
    Sessions, RenderInfo,
    ::testing::Values(InfoCase{"Defaults",
                               {},
                               "[default]\nSamplesPerSec=22\n",  // read only with --ini
                               "device: Offline Renderer\ndevice id: 0\nformat: 1 x 8 bit, 11025 Hz\n" + kNothingAhead},
                      // The classic session's block keys are left unread.
                      InfoCase{"OptionsAndProfile",
                               {"--stereo", "--rate", "22", "--ini"},
                               "[Offline Renderer]\nGoodWavePos=1\nRemix=2\nWaveBlocks=6\n",
                               "device: Offline Renderer\ndevice id: 0\nformat: 2 x 8 bit, 22050 Hz\n" + kNothingAhead},
                      InfoCase{
                          "SixteenBitsAtAnyRate",
                          {"--bits", "16", "--rate", "48000"},
                          "",
                          "device: Offline Renderer\ndevice id: 0\nformat: 1 x 16 bit, 48000 Hz\n" + kNothingAhead}),
    [](const auto& info) { return std::string(info.param.name); });

// Settings that parse well but that the mixer refuses, which is why the exit code is 1 and not 2.
struct FailingMixer {
    const char* name;
    std::vector<std::string> options;
    std::string ini;
    // Without the line break, which the test adds before comparing.
    std::string message;
};

class RenderMixerFailures : public ToolFolder, public ::testing::WithParamInterface<FailingMixer> {};

// The Mixer cannot be made: its message, exit status 1, and no file written.
TEST_P(RenderMixerFailures, PrintTheMixersMessageAndExitWithOne) {
    write("config/SONOMERGE.INI", GetParam().ini);
    write("script.txt", std::string("run 10\n"));
    // Both ways of running must fail alike: --info takes no files, and a render takes a script and
    // an output.
    for (const bool info : {true, false}) {
        std::vector<std::string> arguments = GetParam().options;
        if (info) {
            arguments.push_back("--info");
        } else {
            arguments.push_back(path("script.txt"));
            arguments.push_back(path("out.wav"));
        }
        const ToolRun run = render(arguments);
        EXPECT_EQ(run.exitCode, 1);
        // Compared whole: the mixer's message stands alone, with no program name or line number
        // before it.
        EXPECT_EQ(run.err, GetParam().message + "\n");
        EXPECT_EQ(run.out, "");
        // In the round with --info no output was named, so this check carries weight in the second
        // round.
        EXPECT_FALSE(std::filesystem::exists(folder / "out.wav"));
    }
}

// Two of the range messages also name the INI file, section and key the value came from.
// DeviceBufferMs=1 lies below its range of 16 to 500. The rate 8000 is a proper number, so the
// command line accepts it and the mixer refuses it; a word such as "fast" is a usage error
// instead.
INSTANTIATE_TEST_SUITE_P(
    Settings, RenderMixerFailures,
    ::testing::Values(FailingMixer{"NotCompatible",
                                   {"--ini"},
                                   "[not compatible]\nOffline Renderer=1\n",
                                   "Offline Renderer is not compatible with the realtime sonomerger"},
                      FailingMixer{"IniValueOutOfRange",
                                   {"--ini"},
                                   "[general]\nWaveOutDevice=2\n",
                                   "output 2 is out of range -1..0 (SONOMERGE.INI [general] WaveOutDevice)"},
                      FailingMixer{"IniValueOfTheMixersOwnOutOfRange",
                                   {"--ini"},
                                   "[general]\nDeviceBufferMs=1\n",
                                   "deviceBufferMs 1 is out of range 16..500 (SONOMERGE.INI [general] DeviceBufferMs)"},
                      FailingMixer{"RateNotTaken",
                                   {"--rate", "8000"},
                                   "",
                                   "Unsupported output rate 8000: a Mixer plays at 11025 to 48000 samples a second"}),
    [](const auto& info) { return std::string(info.param.name); });

// A stereo frame is two bytes: a run of an odd count is refused before anything is written.
TEST_F(ToolFolder, ARunOfPartFramesIsRefused) {
    write("script.txt", std::string("open 0\nrun 2048\nrun 11\n"));
    const ToolRun run = render({"--stereo", path("script.txt"), path("out.wav")});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.err, "line 3: a run takes whole frames of 2 bytes\n");
    EXPECT_FALSE(std::filesystem::exists(folder / "out.wav"));
}

// Cases for the command line alone. No script is written for them, so a case has to be refused
// before the tool reads a file.
struct UsageCase {
    const char* name;
    std::vector<std::string> arguments;
    int exitCode;
};

class RenderUsage : public ToolFolder, public ::testing::WithParamInterface<UsageCase> {};

TEST_P(RenderUsage, ExitCodes) {
    const ToolRun run = render(GetParam().arguments);
    EXPECT_EQ(run.exitCode, GetParam().exitCode);
    // Help that was asked for goes to standard output; after a mistake the same text goes to
    // standard error. Looking in the wrong stream would find nothing.
    const std::string& text = GetParam().exitCode == 0 ? run.out : run.err;
    EXPECT_NE(text.find("Usage: sonomerge-render"), std::string::npos);
    EXPECT_NE(text.find("Exit status"), std::string::npos);
}

// Most of the bad options come with --info, which would succeed without them, so the option itself
// is what gets refused. In MissingValue, --log stands last and has no path after it. InfoWithFiles
// mixes the two ways of running, which exclude each other.
INSTANTIATE_TEST_SUITE_P(CommandLines, RenderUsage,
                         ::testing::Values(UsageCase{"Help", {"--help"}, 0}, UsageCase{"NothingGiven", {}, 2},
                                           UsageCase{"OnlyTheScript", {"script.txt"}, 2},
                                           UsageCase{"InfoWithFiles", {"--info", "script.txt", "out.wav"}, 2},
                                           UsageCase{"RateNotANumber", {"--rate", "fast", "--info"}, 2},
                                           UsageCase{"UnknownBits", {"--bits", "24", "--info"}, 2},
                                           UsageCase{"BlocksNoLonger", {"--blocks", "4", "--info"}, 2},
                                           UsageCase{"RemixNoLonger", {"--remix", "defer", "--info"}, 2},
                                           UsageCase{"UnknownOption", {"--loud", "--info"}, 2},
                                           UsageCase{"MissingValue", {"--info", "--log"}, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

// A command line of an older release: the message says what changed.
TEST_F(ToolFolder, TheBlockOptionsOfOlderReleasesAreRefusedWithTheReason) {
    // Each option gets a value of 1, as an older command line would have given it. The refusal has
    // to name the option that was used.
    for (const char* option : {"--blocks", "--block-length", "--remix", "--positions"}) {
        const ToolRun run = render({option, "1", "--info"});
        EXPECT_EQ(run.exitCode, 2);
        // Only the start of the error output is fixed, so more text may follow the reason.
        EXPECT_EQ(run.err.rfind("sonomerge-render: " + std::string(option) +
                                    " is no longer an option: a Mixer mixes each buffer as it is asked for, with no "
                                    "blocks written ahead\n",
                                0),
                  0u)
            << run.err;
    }
}

TEST_F(ToolFolder, AMissingScriptExitsWithOne) {
    // The command line itself is well formed, so a script that cannot be read gives 1, the code
    // for a failure, and not the 2 of a usage error.
    const ToolRun run = render({path("none.txt"), path("out.wav")});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("cannot read"), std::string::npos);
}

class RenderNonRegularFile : public ToolFolder, public ::testing::WithParamInterface<NonRegularFile> {};

// A FIFO would block each read for ever and /dev/zero fill memory: a wave of either kind,
// from file or through memory, fails as a missing file does, and the script goes on.
TEST_P(RenderNonRegularFile, AsAWaveFailsLikeAMissingFile) {
    // The parameter creates its own kind of file under the name the script loads.
    GetParam().make(folder / "x.wav");
    write("a.wav", monoWav(kRamp));
    // x is loaded from the file and y through memory, because the two ways open the file
    // separately. The good wave comes after both, to show that the script was not stopped.
    write("script.txt", "open 0\nload x x.wav\nload y x.wav memory\nload a a.wav\nplay 0 a\nrun 2048\n");
    const ToolRun run = render({path("script.txt"), path("out.wav")});
    EXPECT_EQ(run.exitCode, 0);
    // The messages differ by route: loading from the file gives the exact reason, loading through
    // memory says just that it cannot be read. Each carries the number of its own line.
    EXPECT_EQ(run.err, "line 2: Failed to open " + path("x.wav") + ": it is not a regular file\nline 3: cannot read " +
                           path("x.wav") + "\n");
    EXPECT_EQ(readWav(folder / "out.wav").samples, Concat({kRamp, silence(1048)}));
}

// The script itself is the odd file here. Unlike a wave, it leaves nothing to go on with, so the
// tool stops with 1.
TEST_P(RenderNonRegularFile, AsTheScriptExitsWithOne) {
    GetParam().make(folder / "script.txt");
    const ToolRun run = render({path("script.txt"), path("out.wav")});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "sonomerge-render: cannot read " + path("script.txt") + "\n");
}

// One run for each kind in the shared list, named after it; a kind added there is tested here as
// well.
INSTANTIATE_TEST_SUITE_P(Kinds, RenderNonRegularFile, ::testing::ValuesIn(NonRegularFiles),
                         [](const auto& info) { return std::string(info.param.name); });

// The header is written first, with the length the runs add up to: an output that cannot seek
// back, such as a FIFO, gets the same complete file.
TEST_F(ToolFolder, OutputIntoAFifoIsACompleteWaveFile) {
    write("a.wav", monoWav(kRamp));
    // 2048 and 99999 make 102047 bytes of samples, an odd number on purpose, so that the pad byte
    // is tested too.
    write("script.txt", kPlayOne + "run 99999\n");
    // The FIFO has to exist before the reader starts, or there would be nothing for it to open.
    MakeFifo(folder / "out.wav");
    std::string received;
    // Opening a FIFO for writing waits until someone opens it for reading. The reader therefore
    // needs a thread of its own, started before the tool, or the tool would hang.
    std::thread reader([&] { received = ReadFileBytes(folder / "out.wav"); });
    const ToolRun run = render({path("script.txt"), path("out.wav")});
    // The reader ends when the tool closes its end. Only after the join may received be read here.
    reader.join();
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // Without removing the FIFO, the write below would go into it and wait for a reader. An
    // ordinary file takes its place so that readWav can open it by path.
    std::filesystem::remove(folder / "out.wav");
    write("out.wav", received);
    const WavData out = readWav(folder / "out.wav");
    // The samples end at the length in the header, so the pad byte does not show here and the
    // received size is checked separately.
    EXPECT_EQ(out.samples, Concat({kRamp, silence(1048 + 99999)}));
    // 44 bytes of header, 102047 of samples and 1 of padding make 102092.
    EXPECT_EQ(received.size(), 44u + 2048 + 99999 + 1);  // the odd length takes a pad byte
}

TEST_F(ToolFolder, RunsLongerThanAWaveFileHoldsAreRefusedBeforeRunning) {
    // Each number is the largest that fits in 32 bits, the width of a WAV file's length fields.
    // Together they come to 8589934590, so the lengths have to be added in a wider type for the
    // excess to be noticed.
    write("script.txt", "run 4294967295\nrun 4294967295\n");
    const ToolRun run = render({path("script.txt"), path("out.wav")});
    // Found by adding up the runs beforehand, and so treated like a script that is not understood:
    // code 2 and no output file.
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.err.find("more than a WAV file holds"), std::string::npos) << run.err;
    EXPECT_FALSE(std::filesystem::exists(folder / "out.wav"));
}

}  // namespace
