#pragma once
// A main window created on data files of the test's own, as start-up creates it.

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

#include "game/main_window.h"
#include "game/roll_state.h"
#include "game_files.h"

namespace game::test {

class MainWindowFixture : public ::testing::Test {
protected:
    // A roll that does not end within any test, a blank and the first slideshow picture.
    MainWindowFixture() {
        ResetDataFolders();
        WriteRollFile(std::vector<std::string>(20, "x"));
        WriteRecordsFile(0, 0, 0);
        WritePicture("pic_bak.bmp", NumberedPicture(240, 320, 99));
        WritePicture("pic0.bmp", NumberedPicture(60, 80, 0));
        WipeStep = -1;  // as at process start
    }

    void createWindow() { window = std::make_unique<TForm1>(); }

    void tickRoll(int times = 1) {
        for (int i = 0; i < times; ++i) window->Timer1Timer();
    }

    bool finishButtonShown() const { return !window->clear_b->isHidden(); }

    std::unique_ptr<TForm1> window;
};

}  // namespace game::test
