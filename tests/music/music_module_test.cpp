// The media player's music module: FluidSynth loads only with the first song, from the module
// beside the program; a module that is missing or broken makes every open fail, reported once.

#include "music/media_player.h"
#include "music/music_module.h"

#include "tests/support/sound_files.h"
#include "tests/support/temp_folder.h"
#include "tests/support/whole_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>

namespace toolkit {
namespace {

using testing_support::TempFolder;

// Linux lists every file mapped into the process here, so a loaded shared library shows by its
// name. If the list cannot be opened, the text is empty and the answer is false.
bool FluidSynthIsLoaded() {
    std::ifstream maps("/proc/self/maps");
    const std::string text{std::istreambuf_iterator<char>(maps), {}};
    return text.find("libfluidsynth") != std::string::npos;
}

class MusicModuleTest : public ::testing::Test {
protected:
    // The song is a valid one, so that an open can fail only because of the module.
    MusicModuleTest() { testing_support::WriteFileBytes(song_, testing_support::MidiFileBytes(1.0)); }

    void openSong() {
        player_.setFileName(QString::fromStdString(song_.string()));
        player_.Open();
    }

    TempFolder folder_;
    // Initialised from folder_, so it must stay declared after it.
    const std::filesystem::path song_ = folder_.path() / "song.mid";
    MediaPlayer player_;
};

TEST_F(MusicModuleTest, FluidSynthLoadsAtTheFirstOpenFromBesideTheProgram) {
    // The fixture has already constructed a player, so this also shows that constructing one loads
    // nothing. It needs a process in which no earlier test has loaded the library.
    ASSERT_FALSE(FluidSynthIsLoaded()) << "before the first open";

    openSong();

    EXPECT_TRUE(FluidSynthIsLoaded());
    EXPECT_EQ(player_.mode(), MediaPlayer::Mode::Stopped);
    // The link leads to the running executable, whose folder must be the first one searched.
    EXPECT_EQ(musicModuleFolders().front(), std::filesystem::read_symlink("/proc/self/exe").parent_path());
}

struct BadModuleCase {
    const char* name;
    const char* moduleBytes;  // null: no module in the folder
    const char* reported;     // in the one line on stderr
};

const BadModuleCase BadModuleCases[] = {
    {"Missing", nullptr, "No music module pomlette-music.so in "},
    {"NotASharedObject", "MThd, not a module", "Cannot load the music module: "},
};

class BadMusicModule : public MusicModuleTest, public ::testing::WithParamInterface<BadModuleCase> {};

TEST_P(BadMusicModule, EveryOpenFailsAndOneLineSaysWhy) {
    const std::filesystem::path moduleFolder = folder_.path() / "modules";
    std::filesystem::create_directory(moduleFolder);
    if (GetParam().moduleBytes)
        testing_support::WriteFileBytes(moduleFolder / kMusicModuleFileName, GetParam().moduleBytes);
    // Replaces the default folders; with those still in the list, a good module beside the program
    // could be found and the open would succeed.
    player_.setMusicModuleFolders({moduleFolder});

    ::testing::internal::CaptureStderr();
    EXPECT_THROW(openSong(), MediaPlayerError);
    // Both opens fall within one capture, so the single newline counted below proves that the
    // second failure threw without reporting again.
    EXPECT_THROW(openSong(), MediaPlayerError);
    const std::string stderrText = ::testing::internal::GetCapturedStderr();

    EXPECT_EQ(player_.mode(), MediaPlayer::Mode::NotOpen);
    EXPECT_EQ(std::count(stderrText.begin(), stderrText.end(), '\n'), 1) << stderrText;
    EXPECT_NE(stderrText.find(GetParam().reported), std::string::npos) << stderrText;
    EXPECT_NE(stderrText.find(moduleFolder.string()), std::string::npos) << stderrText;
}

INSTANTIATE_TEST_SUITE_P(MediaPlayer, BadMusicModule, ::testing::ValuesIn(BadModuleCases),
                         [](const auto& info) { return info.param.name; });

TEST_F(MusicModuleTest, SettingTheFoldersAnewLooksAgain) {
    // This folder holds the song but no module. The capture only keeps the expected report out of
    // the test's output.
    player_.setMusicModuleFolders({folder_.path()});
    ::testing::internal::CaptureStderr();
    EXPECT_THROW(openSong(), MediaPlayerError);
    ::testing::internal::GetCapturedStderr();

    // Setting the folders must also discard the remembered failure, or the next open would throw
    // and fail the test.
    player_.setMusicModuleFolders(musicModuleFolders());
    openSong();

    EXPECT_EQ(player_.mode(), MediaPlayer::Mode::Stopped);
}

}  // namespace
}  // namespace toolkit
