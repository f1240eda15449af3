// The game's cues on a private PulseAudio server with two outputs, "Speakers" listed first and
// "Headphones" the default: effects and music from the same output, streams that close when
// idle and open again for the next cue, a server that goes away and comes back or comes up
// after the game; and on PipeWire in a desktop's format, cues that open and close without a pop.

#include "game_windows_fixture.h"
#include "tests/support/build_folders.h"

#include "heard_sound.h"
#include "tests/support/sound_level.h"
#include "sound_server.h"

#include "game/program_folder.h"
#include "platform/offline_audio.h"
#include "tests/support/sound_files.h"
#include "tests/support/wav_builder.h"
#include "tests/support/whole_files.h"

#include <QTest>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>

namespace platform = sonomerge::platform;

namespace game::test {

using testing_support::ReadFileBytes;

namespace {

using namespace std::chrono_literals;
using sound_server::DescribeMismatch;
using sound_server::MissingAtStart;
using sound_server::MonitorRecording;
using sound_server::RenderedSound;
using sound_server::SinkInput;

std::string BuiltDat(const std::string& name) {
    return ReadFileBytes(testing_support::BuiltProgramFolder() / "dat" / name);
}

class GameOnServer : public GameWindows {
protected:
    GameOnServer() : server_(sound_server::SpeakersAndHeadphones(), sound_server::DefaultSinkName) {
        platform::offline::uninstall();
        server_.useInThisProcess();
        // A SONOMERGE.INI of the test's own.
        std::filesystem::create_directory(server_.folder() / "config");
        setenv("XDG_CONFIG_HOME", (server_.folder() / "config").c_str(), 1);
        writeDatFile("2.wav", BuiltDat("2.wav"));
        writeDatFile("wa.mid", BuiltDat("wa.mid"));
        writeIni("");
    }

    void writeIni(const std::string& text) const { sound_server::WriteByteExactIni(server_.folder() / "config", text); }

    const sound_server::NullSink& sink(const std::string& name) const {
        return *std::find_if(server_.sinks().begin(), server_.sinks().end(),
                             [&](const auto& sink) { return sink.name == name; });
    }

    std::vector<uint8_t> rendered(const std::string& datFile) const {
        return RenderedSound(DatFilePath(datFile), server_.folder());
    }

    // Lets the game run (its event loop handles the device) until the condition holds.
    bool runUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout) const {
        return QTest::qWaitFor(condition, static_cast<int>(timeout.count()));
    }

    bool noStreamLeft() const { return server_.sinkInputs().empty(); }

    // Cues the effect and expects the default sink to receive it byte for byte as rendered;
    // returns once its stream has closed again.
    void expectCueHeard(const std::string& effect) {
        const std::vector<uint8_t> cue = rendered(effect);
        MonitorRecording headphones(server_, sink("headphones"));
        mainWindow_->PlayEffect(QString::fromStdString(effect));
        // Whatever is queued before the cue plays first; a second after the end the stream closes.
        ASSERT_TRUE(runUntil([&] { return !noStreamLeft(); }, 10s));
        ASSERT_TRUE(runUntil([&] { return noStreamLeft(); }, 15s));
        const std::vector<uint8_t> recording = headphones.stop();
        EXPECT_TRUE(MissingAtStart(recording, cue).has_value()) << DescribeMismatch(recording, cue);
    }

    sound_server::SoundServer server_;
};

TEST_F(GameOnServer, TheFirstCueLandsOnTheDefaultOutputByteForByte) {
    const std::vector<uint8_t> click = rendered("1.wav");
    startGame();
    MonitorRecording speakers(server_, sink("speakers"));
    MonitorRecording headphones(server_, sink("headphones"));

    clickAsPlayer(mainWindow_->start_b);
    QTest::qWait(500);

    const std::vector<uint8_t> recording = headphones.stop();
    EXPECT_TRUE(MissingAtStart(recording, click).has_value()) << DescribeMismatch(recording, click);
    const std::vector<uint8_t> onSpeakers = speakers.stop();
    EXPECT_TRUE(std::all_of(onSpeakers.begin(), onSpeakers.end(), [](uint8_t b) { return b == 0; }));
}

struct OutputCase {
    const char* name;
    const char* ini;
    const char* sink;
};

const OutputCase OutputCases[] = {
    {"DefaultOutput", "", "headphones"},
    {"ChosenOutput", "[general]\nWaveOutDevice=1\n", "speakers"},
};

class OneOutput : public GameOnServer, public ::testing::WithParamInterface<OutputCase> {};

TEST_P(OneOutput, EffectsAndMusicPlayOnTheMixersOutput) {
    writeIni(GetParam().ini);
    writeDatFile("my.dat", "150\r\n3\r\n1\r\n");  // a finished run unlocks the secret start
    startGame();
    ASSERT_FALSE(mainWindow_->start_b2->isHidden());

    // The secret start cues the click and then the music.
    clickAsPlayer(mainWindow_->start_b2);
    mainWindow_->PlayEffect(QStringLiteral("2.wav"));

    std::vector<SinkInput> inputs;
    ASSERT_TRUE(runUntil([&] { return (inputs = server_.sinkInputs()).size() == 2; }, 10s));
    for (const SinkInput& input : inputs) EXPECT_EQ(input.sinkName, GetParam().sink) << "stream " << input.index;
}

INSTANTIATE_TEST_SUITE_P(SoundServer, OneOutput, ::testing::ValuesIn(OutputCases),
                         [](const auto& info) { return info.param.name; });

TEST_F(GameOnServer, MusicOnTheSinkIsAsLoudAsTheEffects) {
    const double effectsMedian = sound_server::MedianEffectRmsDbfs(server_.folder());
    startGame();
    MonitorRecording headphones(server_, sink("headphones"));

    mainWindow_->PlayMusic(QStringLiteral("wa.mid"));
    QTest::qWait(8000);

    const auto music = testing_support::LevelOfU8(headphones.stop());
    RecordProperty("music_rms_dbfs", std::to_string(music.rmsDbfs));
    RecordProperty("effects_median_rms_dbfs", std::to_string(effectsMedian));
    EXPECT_NEAR(music.rmsDbfs, effectsMedian, 6.0);
}

TEST_F(GameOnServer, IdleStreamsCloseAndTheNextCueOpensTheOutputAgain) {
    writeDatFile("short.mid", testing_support::MidiFileBytes(0.3));
    startGame();
    mainWindow_->PlayEffect(QStringLiteral("2.wav"));
    mainWindow_->PlayMusic(QStringLiteral("short.mid"));
    ASSERT_TRUE(runUntil([&] { return server_.sinkInputs().size() == 2; }, 10s));

    // The cue lasts 1.2 s, the music 0.3 s; a second of silence after them closes both.
    const auto playing = std::chrono::steady_clock::now();
    ASSERT_TRUE(runUntil([&] { return noStreamLeft(); }, 10s));
    EXPECT_GE(std::chrono::steady_clock::now() - playing, 2s);

    expectCueHeard("2.wav");
}

// A piano note's tail fades far below the 16-bit step long after it is heard; the stream
// closes about a second after the tail has fallen below -60 dBFS, not once the synthesiser is
// done with it.
TEST_F(GameOnServer, TheMusicStreamClosesSoonAfterItsLastNoteHasFaded) {
    writeDatFile("short.mid", testing_support::MidiFileBytes(0.3));
    startGame();
    mainWindow_->PlayMusic(QStringLiteral("short.mid"));
    ASSERT_TRUE(runUntil([&] { return !noStreamLeft(); }, 10s));
    const auto playing = std::chrono::steady_clock::now();

    ASSERT_TRUE(runUntil([&] { return noStreamLeft(); }, 10s));
    const auto open = std::chrono::duration<double>(std::chrono::steady_clock::now() - playing).count();
    RecordProperty("music_stream_open_seconds", std::to_string(open));
    EXPECT_LT(open, 3.5);
}

TEST_F(GameOnServer, AServerKilledWhileACuePlaysIsUsedAgainOnceItIsBack) {
    writeDatFile("long.wav", testing_support::WaveFileBytes(testing_support::Pattern(11025, 5)));
    startGame();
    mainWindow_->PlayEffect(QStringLiteral("long.wav"));
    mainWindow_->PlayMusic(QStringLiteral("wa.mid"));
    QTest::qWait(300);

    server_.stop(/*crash=*/true);
    // The game goes on while there is no server: cues are silent and nothing waits.
    for (int i = 0; i < 3; ++i) {
        mainWindow_->PlayEffect(QStringLiteral("1.wav"));
        mainWindow_->PlayMusic(QStringLiteral("wa.mid"));
        QTest::qWait(100);
    }

    server_.start();
    expectCueHeard("2.wav");
    mainWindow_->PlayMusic(QStringLiteral("wa.mid"));
    EXPECT_TRUE(runUntil([&] { return !noStreamLeft(); }, 10s));

    closeAndExpectANormalEnd();
}

// Debian 12's desktop stack: PipeWire with its PulseAudio layer, float32 stereo 48 kHz sinks.
class GameOnPipeWire : public GameWindows {
protected:
    GameOnPipeWire()
        : server_(sound_server::DesktopSpeakersAndHeadphones(), sound_server::DefaultSinkName,
                  sound_server::ServerKind::PipeWire) {
        platform::offline::uninstall();
        server_.useInThisProcess();
        std::filesystem::create_directory(server_.folder() / "config");
        setenv("XDG_CONFIG_HOME", (server_.folder() / "config").c_str(), 1);
    }

    sound_server::SoundServer server_;
};

// Every cue opens the stream and its idle second closes it again: ten opens and closes, with
// the monitor read from before the first to after the last.
TEST_F(GameOnPipeWire, TenCuesOpenAndCloseTheStreamWithoutAPop) {
    const char* effects[] = {"1.wav",  "bye.wav", "nya.wav",  "pi.wav",  "2.wav",
                             "nn.wav", "kya.wav", "gara.wav", "ken.wav", "get.wav"};
    double loudest = -1e9;
    size_t mostSteady = 0;
    const sound_server::NullSink& headphones = server_.sink(sound_server::DefaultSinkName);
    for (const char* effect : effects) {
        writeDatFile(effect, BuiltDat(effect));
        const std::vector<uint8_t> sound = RenderedSound(DatFilePath(effect), server_.folder());
        loudest = std::max(loudest, testing_support::LevelOfU8(sound).peakDbfs);
        mostSteady = std::max(mostSteady, sound_server::MostSteadySamples(sound, headphones));
    }
    startGame();
    MonitorRecording monitor(server_, headphones);

    for (const char* effect : effects) {
        SCOPED_TRACE(effect);
        mainWindow_->PlayEffect(QString::fromLatin1(effect));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !server_.sinkInputs().empty(); }, 10000));
        ASSERT_TRUE(QTest::qWaitFor([&] { return server_.sinkInputs().empty(); }, 15000));
    }

    const std::vector<double> samples = testing_support::SamplesOfF32(monitor.stop());
    const auto heard = testing_support::LevelOf(samples, 1.0 / 256);
    EXPECT_LE(heard.peakDbfs, loudest + sound_server::PeakOvershoot);
    EXPECT_LE(testing_support::LongestSteadyRun(samples), mostSteady);
    closeAndExpectANormalEnd();
}

// A desktop session whose first programs come up before WirePlumber has chosen the default
// output: the game built meanwhile plays on the default chosen afterwards, which is listed last.
class GameBeforeTheSessionManager : public GameWindows {
protected:
    GameBeforeTheSessionManager()
        : server_(sound_server::DesktopSpeakersAndHeadphones(), sound_server::DefaultSinkName,
                  sound_server::ServerKind::PipeWire, sound_server::SessionManager::Held) {
        platform::offline::uninstall();
        server_.useInThisProcess();
        std::filesystem::create_directory(server_.folder() / "config");
        setenv("XDG_CONFIG_HOME", (server_.folder() / "config").c_str(), 1);
        writeDatFile("short.mid", testing_support::MidiFileBytes(0.3));
    }

    sound_server::SoundServer server_;
};

TEST_F(GameBeforeTheSessionManager, PlaysOnTheDefaultChosenAfterItsStart) {
    startGame();
    letTheSoundStart();
    ASSERT_NE(mainWindow_->Sonomerge1, nullptr);
    server_.startSessionManager();

    mainWindow_->PlayEffect(QStringLiteral("1.wav"));
    mainWindow_->PlayMusic(QStringLiteral("short.mid"));
    std::vector<SinkInput> inputs;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (inputs = server_.sinkInputs()).size() == 2; }, 10000));
    for (const SinkInput& input : inputs) EXPECT_EQ(input.sinkName, sound_server::DefaultSinkName);
}

// No server when the game starts: it plays silently, and a server that comes up afterwards
// receives the cues from a few seconds after the start on.
TEST_F(GameOnServer, AServerStartedAfterTheGameReceivesTheNextCue) {
    server_.stop();
    startGame();
    mainWindow_->PlayEffect(QStringLiteral("2.wav"));
    EXPECT_EQ(mainWindow_->Sonomerge1, nullptr);

    server_.start();
    QTest::qWait(3100);
    expectCueHeard("2.wav");
    closeAndExpectANormalEnd();
}

}  // namespace
}  // namespace game::test
