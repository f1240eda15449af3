// The game's two tunes as loud as its sound effects: each tune's RMS level, measured on what
// the media player hands to its audio device (SDL's disk driver), lies within 6 dB of the
// median RMS level of the ten effects as the mixer renders them, and no sample reaches within
// 1 dB of full scale.

#include "music/media_player.h"

#include "tests/support/build_folders.h"

#include "tests/support/whole_files.h"
#include "heard_sound.h"
#include "tests/support/sound_level.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>

namespace toolkit {
namespace {

using testing_support::LevelOfS16;

std::filesystem::path BuiltDat(const std::string& name) { return testing_support::BuiltProgramFolder() / "dat" / name; }

std::vector<uint8_t> ReadBytes(const std::filesystem::path& file) {
    const std::string bytes = testing_support::ReadFileBytes(file);
    return {bytes.begin(), bytes.end()};
}

class TuneLevel : public ::testing::TestWithParam<const char*> {};

TEST_P(TuneLevel, IsWithinSixDecibelsOfTheEffectsAndNeverClips) {
    // A folder of this run's own: the two tunes and other checkouts' runs measure at once.
    const testing_support::TempFolder folder;
    const std::filesystem::path& scratch = folder.path();
    const std::filesystem::path recording = scratch / "music.raw";
    ::setenv("SDL_AUDIODRIVER", "disk", 1);
    ::setenv("SDL_DISKAUDIOFILE", recording.c_str(), 1);
    ::setenv("SDL_DISKAUDIODELAY", "0", 1);  // as fast as the synthesiser renders
    {
        MediaPlayer player;
        player.setFileName(QString::fromStdString(BuiltDat(GetParam()).string()));
        player.Open();
        player.Play();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (player.mode() == MediaPlayer::Mode::Playing && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ASSERT_EQ(player.mode(), MediaPlayer::Mode::Stopped);
    }
    const auto level = LevelOfS16(ReadBytes(recording));
    const double effects = sound_server::MedianEffectRmsDbfs(scratch);

    RecordProperty("rms_dbfs", std::to_string(level.rmsDbfs));
    RecordProperty("peak_dbfs", std::to_string(level.peakDbfs));
    RecordProperty("effects_median_rms_dbfs", std::to_string(effects));
    EXPECT_NEAR(level.rmsDbfs, effects, 6.0) << "peak " << level.peakDbfs << " dBFS";
    EXPECT_LE(level.peakDbfs, -1.0) << "rms " << level.rmsDbfs << " dBFS";
}

INSTANTIATE_TEST_SUITE_P(MediaPlayer, TuneLevel, ::testing::Values("wa.mid", "rupin.mid"), [](const auto& info) {
    const std::string name = info.param;
    return name.substr(0, name.find('.'));
});

}  // namespace
}  // namespace toolkit
