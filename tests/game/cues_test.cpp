// The main window's cues: sound effects queued one after another on the mixer's channel 0,
// music through the hidden media player, every failure silent.

#include "case_names.h"
#include "game_windows_fixture.h"

#include "game/program_folder.h"
#include "platform/offline_audio.h"
#include "tests/support/sound_files.h"
#include "tests/support/wav_builder.h"
#include "tests/support/non_regular_files.h"

#include <QApplication>
#include <QTest>

#include <algorithm>
#include <cstdlib>
#include <map>

namespace platform = sonomerge::platform;

namespace game::test {
namespace {

using testing_support::FindAll;
using testing_support::MidiFileBytes;
using testing_support::Pattern;
using testing_support::WaveFileBytes;
using Mode = toolkit::MediaPlayer::Mode;
using test::PrintTo;  // the case tables live in this unnamed namespace

// The test waves and tunes are written before any game starts; each test calls startGame itself
// and can still change files or the audio device first.
class Cues : public GameWindows {
protected:
    // effects_ is declared below but is already filled here, as member initialisers run before the
    // constructor's body. 1.wav is not written here; its samples are the base fixture's
    // clickSamples_.
    Cues() {
        for (const auto& [name, samples] : effects_) writeDatFile(name, WaveFileBytes(samples));
        writeDatFile("wa.mid", MidiFileBytes(600.0));
        writeDatFile("rupin.mid", MidiFileBytes(600.0));
    }

    // A name that is neither 1.wav nor a key of effects_ makes at() throw, so a mistyped cue fails
    // the test instead of being compared with nothing.
    const std::vector<uint8_t>& samplesOf(const std::string& name) const {
        return name == "1.wav" ? clickSamples_ : effects_.at(name);
    }

    // The mixer never mixes the last byte of a play; the next play on the channel starts there.
    std::vector<uint8_t> heardOf(const std::string& name) const {
        const std::vector<uint8_t>& samples = samplesOf(name);
        return {samples.begin(), samples.end() - 1};
    }

    const std::map<std::string, std::vector<uint8_t>> effects_ = {
        {"nya.wav", Pattern(1500, 2)},
        {"pi.wav", Pattern(301, 3)},
        {"2.wav", Pattern(4000, 4)},
    };
};

// The window comes first: the mixer is built in the event loop's turn after its first paint, so
// that SDL's audio and a sound server's answers never delay it.
TEST_F(Cues, MixerIsReadyOnceTheMainWindowIsPaintedAndThePreloadIsSilent) {
    startGame();
    EXPECT_EQ(mainWindow_->Sonomerge1, nullptr);
    letTheSoundStart();

    ASSERT_NE(mainWindow_->Sonomerge1, nullptr);
    EXPECT_TRUE(mainWindow_->Sonomerge1->Activated());
    EXPECT_EQ(mainWindow_->Sonomerge1->Channels(), 1);
    const std::vector<uint8_t> played = playOut();
    // 128 is the middle of unsigned 8-bit sound and so silence; a preload that really sounded its
    // waves would leave other values here.
    EXPECT_TRUE(std::all_of(played.begin(), played.end(), [](uint8_t sample) { return sample == 128; }));
    EXPECT_TRUE(answerer_.seen().empty());
}

// No device at start-up: the game is built without a mixer and its cues are silent. A device
// that shows up later is used by the first cue a few seconds after the last try.
TEST_F(Cues, WithoutAnAudioDeviceTheGamePlaysSilentlyUntilADeviceComesUp) {
    // Without the offline audio, and with SDL pointed at a driver name that does not exist, the
    // mixer's start has to fail.
    platform::offline::uninstall();
    const std::string driverBefore = std::getenv("SDL_AUDIODRIVER") ? std::getenv("SDL_AUDIODRIVER") : "";
    ::setenv("SDL_AUDIODRIVER", "nonexistent", 1);
    startGame();
    letTheSoundStart();
    ::setenv("SDL_AUDIODRIVER", driverBefore.c_str(), 1);

    EXPECT_EQ(mainWindow_->Sonomerge1, nullptr);
    EXPECT_TRUE(mainWindow_->isVisible());
    mainWindow_->PlayEffect(QStringLiteral("nya.wav"));
    mainWindow_->PlayMusic(QStringLiteral("wa.mid"));

    platform::offline::install();
    mainWindow_->PlayEffect(QStringLiteral("nya.wav"));  // too soon after the start's try
    EXPECT_EQ(mainWindow_->Sonomerge1, nullptr);
    // The pause between two tries has to run out first; without the wait this cue would be turned
    // away like the one above and Sonomerge1 would stay null.
    QTest::qWait(3100);
    mainWindow_->PlayEffect(QStringLiteral("pi.wav"));
    ASSERT_NE(mainWindow_->Sonomerge1, nullptr);
    EXPECT_EQ(FindAll(playOut(), heardOf("pi.wav")).size(), 1u);

    EXPECT_TRUE(answerer_.seen().empty());
    closeAndExpectANormalEnd();
}

struct SequenceCase {
    const char* name;
    std::vector<std::string> cues;
};

// The names end up in the test names, where GoogleTest takes only letters, digits and underscores.
// The repeated files check that a wave still waiting or sounding can be queued again.
const SequenceCase SequenceCases[] = {
    {"ThreeFiles", {"nya.wav", "pi.wav", "2.wav"}},
    {"OneFileThrice", {"1.wav", "1.wav", "1.wav"}},
    {"FileAgainAfterAnother", {"nya.wav", "1.wav", "nya.wav"}},
};

class CueSequence : public Cues, public ::testing::WithParamInterface<SequenceCase> {};

TEST_P(CueSequence, SoundsOneAfterAnotherNoneCutShort) {
    startGame();

    // All cues go in before playOut collects any sound, so each later one has another still ahead
    // of it.
    for (const std::string& cue : GetParam().cues) mainWindow_->PlayEffect(QString::fromStdString(cue));
    const std::vector<uint8_t> played = playOut();

    // Each cue whole, in the order given, behind the one before; nothing else sounds.
    auto from = played.begin();
    size_t heardBytes = 0;
    for (const std::string& cue : GetParam().cues) {
        const std::vector<uint8_t> heard = heardOf(cue);
        // The search goes on from the end of the cue before, which checks the order too. For 1.wav
        // three times, a search from the beginning would find the first play three times over.
        from = std::search(from, played.end(), heard.begin(), heard.end());
        ASSERT_NE(from, played.end()) << cue << " is not heard whole after the cues before it";
        from += static_cast<std::ptrdiff_t>(heard.size());
        heardBytes += heard.size();
    }
    // Each byte that is not 128 must belong to a cue, so the total catches extra sound that the
    // search steps over. It relies on the test waves holding no 128 themselves.
    EXPECT_EQ(static_cast<size_t>(std::count_if(played.begin(), played.end(), [](uint8_t s) { return s != 128; })),
              heardBytes);
}

INSTANTIATE_TEST_SUITE_P(Cues, CueSequence, ::testing::ValuesIn(SequenceCases),
                         [](const auto& info) { return info.param.name; });

TEST_F(Cues, MissingAndBadFilesAreSilentAndTheNextCueStillPlays) {
    writeDatFile("bad.wav", "RIFF\x04\0\0\0WAVX");
    startGame();

    // Three cues that cannot sound, each for another reason: no file, a file that is no wave, no
    // name. None may hold up pi.wav behind them.
    mainWindow_->PlayEffect(QStringLiteral("missing.wav"));
    mainWindow_->PlayEffect(QStringLiteral("bad.wav"));
    mainWindow_->PlayEffect(QStringLiteral(""));
    mainWindow_->PlayEffect(QStringLiteral("pi.wav"));
    const std::vector<uint8_t> played = playOut();

    EXPECT_EQ(FindAll(played, heardOf("pi.wav")).size(), 1u);
    // FindAll would still find pi.wav beside stray noise; counting the sounding bytes shows that
    // the failed cues added none.
    const auto heard = std::count_if(played.begin(), played.end(), [](uint8_t sample) { return sample != 128; });
    EXPECT_EQ(static_cast<size_t>(heard), heardOf("pi.wav").size());
    EXPECT_TRUE(answerer_.seen().empty());
}

TEST_F(Cues, FileThatAppearsLaterIsPlayedAtItsNextCue) {
    startGame();
    mainWindow_->PlayEffect(QStringLiteral("late.wav"));
    // Holds the samples of pi.wav so that heardOf can supply the bytes to look for. The failed
    // first cue must not be remembered against the name.
    writeDatFile("late.wav", WaveFileBytes(samplesOf("pi.wav")));

    mainWindow_->PlayEffect(QStringLiteral("late.wav"));

    EXPECT_EQ(FindAll(playOut(), heardOf("pi.wav")).size(), 1u);
}

TEST_F(Cues, ClicksForAnHourReuseTheLoadedWave) {
    startGame();
    std::vector<uint8_t> played;
    for (int round = 0; round < 200; ++round) {
        mainWindow_->PlayEffect(QStringLiteral("pi.wav"));
        // The sound is collected in rounds 49, 99, 149 and 199, 50 cues at a time; the last of
        // these is the last round, so no cue is left uncounted.
        if (round % 50 == 49) {
            const std::vector<uint8_t> more = playOut();
            played.insert(played.end(), more.begin(), more.end());
        }
    }

    EXPECT_EQ(FindAll(played, heardOf("pi.wav")).size(), 200u);
}

// ---- Music -----------------------------------------------------------------------------------

QString MusicPath(const char* name) { return QtPath(DatFilePath(name)); }

TEST_F(Cues, MusicStartsFromTheDatFolder) {
    startGame();

    mainWindow_->PlayMusic(QStringLiteral("wa.mid"));

    EXPECT_EQ(mainWindow_->mid_p->mode(), Mode::Playing);
    EXPECT_EQ(mainWindow_->mid_p->fileName(), MusicPath("wa.mid"));
}

TEST_F(Cues, NewMusicReplacesThePlayingOne) {
    startGame();
    mainWindow_->PlayMusic(QStringLiteral("wa.mid"));

    mainWindow_->PlayMusic(QStringLiteral("rupin.mid"));

    EXPECT_EQ(mainWindow_->mid_p->mode(), Mode::Playing);
    EXPECT_EQ(mainWindow_->mid_p->fileName(), MusicPath("rupin.mid"));
}

TEST_F(Cues, NotStopsTheMusicAndKeepsThePlayerOpen) {
    startGame();
    mainWindow_->PlayMusic(QStringLiteral("wa.mid"));

    mainWindow_->PlayMusic(QStringLiteral("not"));

    // Stopped rather than NotOpen: "not" is a command and no file name, and the player still holds
    // wa.mid.
    EXPECT_EQ(mainWindow_->mid_p->mode(), Mode::Stopped);
    EXPECT_EQ(mainWindow_->mid_p->fileName(), MusicPath("wa.mid"));
}

TEST_F(Cues, EmptyNameLeavesTheMusicPlaying) {
    startGame();
    mainWindow_->PlayMusic(QStringLiteral("wa.mid"));

    mainWindow_->PlayMusic(QString());

    EXPECT_EQ(mainWindow_->mid_p->mode(), Mode::Playing);
    EXPECT_EQ(mainWindow_->mid_p->fileName(), MusicPath("wa.mid"));
}

struct SilentMusicCase {
    const char* name;
    // Runs after startGame and just before PlayMusic, so it can change the window's player as well
    // as the files.
    std::function<void(Cues&, TForm1&)> prepare;
    const char* music;
};

const SilentMusicCase SilentMusicCases[] = {
    {"MissingFile", [](Cues&, TForm1&) {}, "missing.mid"},
    {"NotMidi", [](Cues&, TForm1&) {}, "1.wav"},
    {"NoSoundFont", [](Cues&, TForm1& window) { window.mid_p->setSoundFontFolder(DatFolder() / "no-sf2"); }, "wa.mid"},
    {"StopBeforeAnyMusic", [](Cues&, TForm1&) {}, "not"},
    // A FIFO would hang the open for good, /dev/zero fill memory: both are no file to play.
    {"FifoInPlaceOfTheFile", [](Cues&, TForm1&) { testing_support::MakeFifo(DatFilePath("wa.mid")); }, "wa.mid"},
    {"LinkToDevZero", [](Cues&, TForm1&) { testing_support::MakeZeroLink(DatFilePath("wa.mid")); }, "wa.mid"},
};

class SilentMusic : public Cues, public ::testing::WithParamInterface<SilentMusicCase> {};

TEST_P(SilentMusic, NoMusicAndNoMessage) {
    startGame();
    GetParam().prepare(*this, *mainWindow_);

    mainWindow_->PlayMusic(QString::fromLatin1(GetParam().music));

    // No music has played before in these tests, so NotOpen means that the failed cue, or the
    // stop, never got a file open.
    EXPECT_EQ(mainWindow_->mid_p->mode(), Mode::NotOpen);
    EXPECT_TRUE(answerer_.seen().empty());
}

INSTANTIATE_TEST_SUITE_P(Cues, SilentMusic, ::testing::ValuesIn(SilentMusicCases),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace game::test
