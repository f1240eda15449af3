// The real game on a machine without an audio device: no sound server to reach and no ALSA
// device. It starts as usual, says once on stderr why it is silent, and keeps its records.

#include "tests/support/whole_files.h"
#include "game_process.h"
#include "tests/support/child_process.h"

#include <gtest/gtest.h>

namespace game::test {

using testing_support::ReadFileBytes;
using testing_support::WriteFileBytes;

namespace {

TEST(GameWithoutAudioDevice, StartsSilentlySaysWhyAndSavesTheRecords) {
    GameProcess game;
    WriteFileBytes(game.datFile("roll.dat"), "end\r\n");
    WriteFileBytes(game.datFile("my.dat"), "150\r\n3\r\n1\r\n");
    WriteFileBytes(game.folder() / "alsa.conf", "");
    // SDL chooses its backend itself: PulseAudio answers nowhere, ALSA lists nothing.
    game.setEnvironment("SDL_AUDIODRIVER=");
    game.setEnvironment("PULSE_SERVER=unix:" + (game.folder() / "no-server").string());
    game.setEnvironment("ALSA_CONFIG_PATH=" + (game.folder() / "alsa.conf").string());
    game.setEnvironment("XDG_RUNTIME_DIR=" + game.folder().string());

    game.start();
    // Said once the window is up, when the sound would start.
    EXPECT_TRUE(testing_support::WaitFor([&] { return game.output().find("pomlette: no sound") != std::string::npos; },
                                         std::chrono::seconds(20)));
    const ExitStatus status = game.stop();

    EXPECT_TRUE(status.exited && status.code == 0) << status.describe() << "\n" << game.output();
    const std::string output = game.output();
    EXPECT_NE(output.find("pomlette: no sound (No wave output devices available)"), std::string::npos) << output;
    EXPECT_EQ(output.find("pomlette: no sound"), output.rfind("pomlette: no sound")) << output;
    EXPECT_EQ(ReadFileBytes(game.datFile("my.dat")), "150\r\n4\r\n1\r\n");
}

}  // namespace
}  // namespace game::test
