// The screens the README shows, made again from the game's own data and compared pixel by pixel
// with the pictures in docs/screenshots: a change of fonts, drawing or layout shows up here.
#include <QApplication>
#include <QImage>
#include <QTest>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>

#include "after_run_clock.h"
#include "tests/support/build_folders.h"
#include "case_names.h"
#include "game/epilogue_window.h"
#include "game/main_window.h"
#include "game/program_folder.h"
#include "game/records.h"
#include "game/roll_state.h"
#include "game/story_window.h"
#include "game_files.h"

namespace game::test {
namespace {

namespace fs = std::filesystem;

// Members are built in this order and destroyed in reverse, the epilogue first, the same order
// StoryFixture keeps for its three windows.
struct Windows {
    TForm1 main;
    TForm2 story;
    TForm3 epilogue;
};

// take brings the windows into the wanted state and returns a picture of one of them, so each case
// decides which window is compared.
struct ScreenCase {
    const char* name;  // docs/screenshots/NAME.png
    std::function<QImage(Windows&)> take;
};

// Until the readouts show their values (the story screen's score ticks after an award), for as
// long as a loaded machine takes.
void WaitForTheReadouts(const Windows& windows) {
    const auto shown = [&] {
        return windows.main.l1->caption() == windows.main.Timer3Caption() &&
               windows.story.point_l->caption() == TForm2::PointCaption() &&
               windows.story.max_l->caption() == TForm2::BestScoreCaption();
    };
    // qWait keeps the event loop running, so the timers behind the readouts go on ticking. After
    // 100 passes of 50 ms, about 5 seconds, the wait ends without a failure of its own; a late
    // readout then shows as differing pixels.
    for (int pass = 0; pass < 100 && !shown(); ++pass) QTest::qWait(50);
}

const ScreenCase kScreens[] = {
    {"title",
     [](Windows& windows) {
         windows.main.show();
         WaitForTheReadouts(windows);
         return windows.main.grab().toImage();
     }},
    {"story",
     [](Windows& windows) {
         windows.main.start_bClick();
         windows.story.neko1Click();
         windows.story.hana1Click();
         WaitForTheReadouts(windows);
         return windows.story.grab().toImage();
     }},
    {"afterrun",
     [](Windows& windows) {
         windows.main.start_bClick();
         windows.story.hide();
         windows.main.show();
         AfterRunClock(windows.main).runUntil(47000);
         return windows.main.grab().toImage();
     }},
    {"epilogue",
     [](Windows& windows) {
         // The epilogue window itself is never shown here, because grab also renders a hidden
         // widget.
         windows.epilogue.pic2->show();
         return windows.epilogue.grab().toImage();
     }},
};

class ScreenshotTest : public ::testing::TestWithParam<ScreenCase> {
protected:
    // The built game's dat/ and cg/, with records of a first start.
    ScreenshotTest() {
        ResetDataFolders();
        const fs::path built = testing_support::BuiltProgramFolder();
        for (const char* folder : {"dat", "cg"})
            fs::copy(built / folder, ProgramFolder() / folder,
                     fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        // Comes after the copy, so that records brought along from the build's dat/ do not decide
        // what the windows show.
        WriteRecordsFile(0, 0, 0);
        // These globals outlive a test, so values from an earlier case would otherwise reach the
        // next picture.
        Score = BestScore = PlayCount = SecretUnlocked = 0;
        WipeStep = -1;
    }
};

TEST_P(ScreenshotTest, ScreenLooksAsInTheReadme) {
    const fs::path expectedFile =
        testing_support::SourceFolder() / "docs" / "screenshots" / (std::string(GetParam().name) + ".png");
    // A missing or unreadable picture gives a null image, which the next check reports. Both sides
    // are converted to RGB32, so that a different storage format or alpha channel does not count
    // as a difference.
    const QImage expected = QImage(QtPath(expectedFile)).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(expected.isNull()) << expectedFile;

    Windows windows;
    const QImage shown = GetParam().take(windows).convertToFormat(QImage::Format_RGB32);
    // Has to stop the test on a mismatch, since the loops below read expected at the coordinates
    // of shown.
    ASSERT_EQ(shown.size(), expected.size());
    // Counts all differing pixels but keeps the place of the first, row by row from the top: with
    // differences at (5, 2), (6, 2) and (0, 3) the count is 3 and first is (5, 2).
    int differing = 0;
    QPoint first(-1, -1);
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            if (shown.pixel(x, y) != expected.pixel(x, y) && differing++ == 0) first = {x, y};
    EXPECT_EQ(differing, 0) << "first differing pixel at " << first.x() << ", " << first.y();
    if (differing != 0) shown.save(QtPath(ProgramFolder() / (std::string(GetParam().name) + "-shown.png")));
}

INSTANTIATE_TEST_SUITE_P(Screens, ScreenshotTest, ::testing::ValuesIn(kScreens),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace game::test
