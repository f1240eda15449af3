// The MIDI media player on FluidSynth: the soundfont search, the commands and their failures,
// and what it renders on SDL's dummy and disk audio drivers.

#include "music/media_player.h"
#include "music/sound_font.h"

#include "tests/support/sound_files.h"
#include "tests/support/temp_folder.h"
#include "tests/support/whole_files.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <thread>

namespace toolkit {
namespace {

using Mode = MediaPlayer::Mode;

// Owns the one QApplication of the test program: built before the first test runs, destroyed after
// the last. QApplication keeps referring to argc and argv for its whole life, so both are members
// here rather than locals of SetUp.
class QtApplication : public ::testing::Environment {
public:
    void SetUp() override { application_ = std::make_unique<QApplication>(argc_, argv_); }
    void TearDown() override { application_.reset(); }

private:
    int argc_ = 1;
    // A writable array, because argv's entries are char* and not const; 17 characters and the
    // terminator fit in the 20. The null after it in argv_ stands at argv[argc], as in main.
    char name_[20] = "media_player_test";
    char* argv_[2] = {name_, nullptr};
    std::unique_ptr<QApplication> application_;
};
// Registered during static initialisation, so it is in place before the tests run. GoogleTest
// takes ownership of the environment and deletes it; the variable exists only to make the call
// happen.
[[maybe_unused]] const auto* const qtApplication = ::testing::AddGlobalTestEnvironment(new QtApplication);

using testing_support::TempFolder;

// Writes the file into the folder and returns its path.
std::filesystem::path Write(const TempFolder& folder, const std::string& name, const std::string& bytes = {}) {
    testing_support::WriteFileBytes(folder.path() / name, bytes);
    return folder.path() / name;
}

QString QtPath(const std::filesystem::path& path) { return QString::fromStdString(path.string()); }

// An exception from Open passes through to the caller, which lets the tests wrap this whole call
// in EXPECT_THROW.
void OpenFile(MediaPlayer& player, const std::filesystem::path& file) {
    player.setFileName(QtPath(file));
    player.Open();
}

// Only an unplayable song or a hung player ever meets this deadline.
bool WaitUntil(const std::function<bool()>& condition) {
    // The condition is tested before the deadline, so one that already holds returns at once
    // without sleeping. The steady clock keeps a change of the system time from shortening or
    // stretching the wait.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// ---- Soundfont search ------------------------------------------------------------------------

struct SearchCase {
    const char* name;
    std::vector<std::string> files;  // "a -> b": a symbolic link to b
    const char* expected;            // empty: none found
};

// Files are made in the order listed. Zeta is listed before Beta, and Aaa before the default, so
// neither creation order nor plain name order gives the right answer in every case.
const SearchCase SearchCases[] = {
    {"DefaultFirst", {"Aaa.sf2", "default-GM.sf2", "TimGM6mb.sf2"}, "default-GM.sf2"},
    {"DefaultThroughItsLink", {"FluidR3_GM.sf2", "default-GM.sf2 -> TimGM6mb.sf2", "TimGM6mb.sf2"}, "default-GM.sf2"},
    {"DanglingDefaultFallsBack", {"default-GM.sf2 -> gone.sf2", "TimGM6mb.sf2"}, "TimGM6mb.sf2"},
    {"OtherSoundFontsByName", {"Zeta.sf2", "Beta.sf2", "readme.txt"}, "Beta.sf2"},
    {"OnlyOtherFiles", {"readme.txt", "default-GM.sf3"}, ""},
    {"EmptyFolder", {}, ""},
};

class SoundFontSearch : public ::testing::TestWithParam<SearchCase> {};

TEST_P(SoundFontSearch, PrefersTheSystemDefault) {
    TempFolder folder;
    for (const std::string& file : GetParam().files) {
        // In "default-GM.sf2 -> TimGM6mb.sf2" the arrow is found at 14: characters 0 to 13 name
        // the link and those from 18 on its target. The target is relative, so it resolves within
        // the folder, and it need not exist yet when the link is made.
        if (const auto arrow = file.find(" -> "); arrow != std::string::npos)
            std::filesystem::create_symlink(file.substr(arrow + 4), folder.path() / file.substr(0, arrow));
        else
            Write(folder, file);
    }

    const auto found = findGeneralMidiSoundFont(folder.path());

    // For a default that is a link, the path expected is the link's own, not that of the file it
    // leads to. In the other branch, *found is read only when the check fails, which is when it
    // holds a value.
    if (*GetParam().expected)
        EXPECT_EQ(found, folder.path() / GetParam().expected);
    else
        EXPECT_FALSE(found.has_value()) << *found;
}

INSTANTIATE_TEST_SUITE_P(MediaPlayer, SoundFontSearch, ::testing::ValuesIn(SearchCases),
                         [](const auto& info) { return info.param.name; });

// An exception would fail this test too: a folder that does not exist has to come back as an empty
// result.
TEST(SoundFontSearchFolder, MissingFolderFindsNothing) {
    EXPECT_FALSE(findGeneralMidiSoundFont("/nonexistent/sounds/sf2").has_value());
}

// ---- Commands --------------------------------------------------------------------------------

class MediaPlayerTest : public ::testing::Test {
protected:
    // Both songs are long, so that a mode of Playing checked just after Play cannot be missed
    // because the song has already ended.
    MediaPlayerTest() {
        longSong_ = Write(folder_, "long.mid", testing_support::MidiFileBytes(600.0));
        otherSong_ = Write(folder_, "other.mid", testing_support::MidiFileBytes(600.0));
    }

    // Declared before the player, so it is destroyed after it: the songs' folder outlives the
    // player that may still have one open.
    TempFolder folder_;
    std::filesystem::path longSong_;
    std::filesystem::path otherSong_;
    MediaPlayer player_;
};

struct FailureCase {
    const char* name;
    std::function<void(TempFolder&, MediaPlayer&)> command;
};

class MediaPlayerFailure : public MediaPlayerTest, public ::testing::WithParamInterface<FailureCase> {};

// Each command must throw by itself. It gets the fixture's folder, where long.mid already lies,
// and a player that has opened nothing yet.
const FailureCase FailureCases[] = {
    {"MissingFile",
     [](TempFolder& folder, MediaPlayer& player) {
         player.setFileName(QtPath(folder.path() / "missing.mid"));
         player.Open();
     }},
    {"NotAMidiFile",
     [](TempFolder& folder, MediaPlayer& player) {
         // The file exists and is well formed as a WAV, so it is the content that has to be
         // refused, not a missing path.
         player.setFileName(QtPath(Write(folder, "1.wav", testing_support::WaveFileBytes({1, 2, 3}))));
         player.Open();
     }},
    // The header promises six tracks that are not there; FluidSynth's parser never ends on it.
    {"TracksMissing",
     [](TempFolder& folder, MediaPlayer& player) {
         // The length is passed because the bytes contain zeros: without it the string would end
         // after "MThd". The 14 are the tag's 4, the size field's 4 and the 6 bytes of header
         // data.
         std::string header("MThd\0\0\0\x06\x01\0\0\x06\x01\0", 14);
         header.append(32, '\xff');
         player.setFileName(QtPath(Write(folder, "tracks.mid", header)));
         player.Open();
     }},
    {"NoSoundFont",
     [](TempFolder& folder, MediaPlayer& player) {
         // The folder exists but is empty, and the song is a good one, so that only the soundfont
         // can be at fault.
         std::filesystem::create_directory(folder.path() / "sf2");
         player.setSoundFontFolder(folder.path() / "sf2");
         OpenFile(player, folder.path() / "long.mid");
     }},
    {"NoAudioDevice",
     [](TempFolder& folder, MediaPlayer& player) {
         ::setenv("SDL_AUDIODRIVER", "nonexistent", 1);
         // SDL takes the driver's name from the environment when it initialises audio. The player
         // is already constructed by now, so the case relies on the device being opened by Open
         // and not by the constructor.
         OpenFile(player, folder.path() / "long.mid");
     }},
    {"PlayBeforeOpen", [](TempFolder&, MediaPlayer& player) { player.Play(); }},
    {"StopBeforeOpen", [](TempFolder&, MediaPlayer& player) { player.Stop(); }},
};

TEST_P(MediaPlayerFailure, ThrowsAndLeavesNothingOpen) {
    EXPECT_THROW(GetParam().command(folder_, player_), MediaPlayerError);
    EXPECT_EQ(player_.mode(), Mode::NotOpen);
}

INSTANTIATE_TEST_SUITE_P(MediaPlayer, MediaPlayerFailure, ::testing::ValuesIn(FailureCases),
                         [](const auto& info) { return info.param.name; });

TEST_F(MediaPlayerTest, FailedOpenClosesTheSongBefore) {
    OpenFile(player_, longSong_);
    player_.Play();

    std::filesystem::remove(otherSong_);
    // The song before is still playing when this open fails. Play must then throw as on a player
    // that never opened a file, instead of resuming the old song.
    EXPECT_THROW(OpenFile(player_, otherSong_), MediaPlayerError);

    EXPECT_EQ(player_.mode(), Mode::NotOpen);
    EXPECT_THROW(player_.Play(), MediaPlayerError);
}

TEST_F(MediaPlayerTest, OpenDoesNotStartAndStopKeepsTheFileOpen) {
    OpenFile(player_, longSong_);
    EXPECT_EQ(player_.mode(), Mode::Stopped);

    player_.Play();
    EXPECT_EQ(player_.mode(), Mode::Playing);

    player_.Stop();
    EXPECT_EQ(player_.mode(), Mode::Stopped);

    // Plays again with no second Open, which works only if Stop has kept the file. The mode is
    // read at once, so Play must have changed it by the time it returns.
    player_.Play();
    EXPECT_EQ(player_.mode(), Mode::Playing);
}

TEST_F(MediaPlayerTest, OpeningAnotherFileEndsTheMusicPlaying) {
    OpenFile(player_, longSong_);
    player_.Play();

    OpenFile(player_, otherSong_);

    EXPECT_EQ(player_.mode(), Mode::Stopped);
    EXPECT_EQ(player_.fileName(), QtPath(otherSong_));
}

TEST_F(MediaPlayerTest, PlayAfterTheEndStartsAgain) {
    OpenFile(player_, Write(folder_, "short.mid", testing_support::MidiFileBytes(0.05)));
    player_.Play();
    // Nobody calls Stop here: the mode has to turn to Stopped by itself when the song runs out.
    ASSERT_TRUE(WaitUntil([&] { return player_.mode() == Mode::Stopped; }));

    player_.Play();

    EXPECT_EQ(player_.mode(), Mode::Playing);
}

// ---- What reaches the audio device -----------------------------------------------------------

TEST(MediaPlayerRecording, PlaysTheSongOnceThenFallsSilent) {
    constexpr int FramesPerSecond = 44100;
    constexpr int16_t Loud = 100;  // far above the dither of silence
    TempFolder folder;
    const std::filesystem::path recording = folder.path() / "music.raw";
    ::setenv("SDL_AUDIODRIVER", "disk", 1);
    ::setenv("SDL_DISKAUDIOFILE", recording.c_str(), 1);
    ::setenv("SDL_DISKAUDIODELAY", "1", 1);  // faster than real time

    // Polled while the device may still be writing, so the file can end in the middle of a sample.
    // The division drops an odd last byte: 7 bytes give 3 samples, and only 6 bytes are copied.
    auto readRecording = [&] {
        const std::string bytes = testing_support::ReadFileBytes(recording);
        std::vector<int16_t> samples(bytes.size() / sizeof(int16_t));
        std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(int16_t));
        return samples;
    };
    // The iterator returned points into the caller's vector, so callers keep that vector in a
    // named variable for as long as they use it.
    auto firstLoud = [](const std::vector<int16_t>& samples) {
        return std::find_if(samples.begin(), samples.end(), [](int16_t s) { return std::abs(s) > Loud; });
    };
    {
        // The inner scope destroys the player before the recording is read for the last time.
        MediaPlayer player;
        player.setFileName(QtPath(Write(folder, "note.mid", testing_support::MidiFileBytes(0.25, 0.25))));
        player.Open();
        player.Play();
        ASSERT_TRUE(WaitUntil([&] { return player.mode() == Mode::Stopped; }));
        // Four seconds past the note's start: a song played again would sound in them.
        ASSERT_TRUE(WaitUntil([&] {
            // Until the note shows up, start equals end and the wait goes on. After it, more than
            // 4 × 44,100 × 2 = 352,800 samples must follow, two per stereo frame, so the device
            // has to be fed silence after the song has stopped.
            const auto samples = readRecording();
            const auto start = firstLoud(samples);
            return start != samples.end() && samples.end() - start > 4 * FramesPerSecond * 2;
        }));
    }

    const auto samples = readRecording();
    const auto start = firstLoud(samples);
    // Searching backwards, rend() - last is the last loud sample's index plus one. With the first
    // loud sample at 1,000 and the last at 45,099, the span is 45,100 − 1,000 = 44,100 samples, or
    // 0.5 s. Quiet gaps in between count, so a repeat after a pause lengthens it.
    const auto last = std::find_if(samples.rbegin(), samples.rend(), [](int16_t s) { return std::abs(s) > Loud; });
    const double heardSeconds = double(samples.rend() - last - (start - samples.begin())) / (FramesPerSecond * 2);
    EXPECT_GT(heardSeconds, 0.1);
    EXPECT_LT(heardSeconds, 2.5) << "the note sounds again, or rings far beyond its end";
}

}  // namespace
}  // namespace toolkit
