// The real game on a machine without an audio device: its mixer cannot be built, so the game
// shows the error, ends with a failure status and leaves the records as they were.

#include "whole_files.h"
#include "game_process.h"

#include <gtest/gtest.h>

namespace game::test {

using testing_support::ReadFileBytes;
using testing_support::WriteFileBytes;

namespace {

TEST(GameWithoutAudioDevice, RefusesToStartAndLeavesTheRecordsAlone) {
    constexpr std::string_view stored = "150\r\n3\r\n1\r\n";
    GameProcess game;
    WriteFileBytes(game.datFile("roll.dat"), "end\r\n");
    WriteFileBytes(game.datFile("my.dat"), stored);
    game.setAudioDriver("nonexistent");

    game.start();
    // The stop closes the error box, as a player's OK would.
    const ExitStatus status = game.stop();

    EXPECT_TRUE(status.exited && status.code == 1) << status.describe() << "\n" << game.output();
    EXPECT_NE(game.output().find("No wave output devices available"), std::string::npos) << game.output();
    EXPECT_EQ(ReadFileBytes(game.datFile("my.dat")), stored);
}

}  // namespace
}  // namespace game::test
