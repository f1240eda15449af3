// The main window as start-up leaves it: the title screen's face, the layout, the work pictures,
// and what a failed load or a close does to the records.
#include <QAbstractEventDispatcher>
#include <QEventLoop>
#include <QImage>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

#include "game/main_window.h"
#include "game/program_folder.h"
#include "game/records.h"
#include "game/roll_state.h"
#include "game/story_window.h"
#include "tests/support/modal_answer.h"
#include "tests/support/whole_files.h"

namespace game::test {

using testing_support::ReadFileBytes;
using testing_support::WriteFileBytes;

namespace {

namespace fs = std::filesystem;

void writeBitmap(const fs::path& file, QSize size, QColor colour) {
    // An indexed picture with one palette entry: every pixel is index 0, which stands for the
    // wanted colour.
    QImage picture(size, QImage::Format_Indexed8);
    picture.setColorTable({colour.rgb()});
    picture.fill(0);
    ASSERT_TRUE(picture.save(QtPath(file), "BMP"));
}

bool allPixelsAre(const QImage& image, QRgb colour) {
    // An image without pixels passes, so the callers assert the size first.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != colour) return false;
    return true;
}

// The data folders beside this test program are its own (each case runs alone).
class MainWindowTest : public ::testing::Test {
protected:
    MainWindowTest() {
        fs::remove_all(DatFolder());
        fs::remove_all(ProgramFolder() / "cg");
        fs::create_directories(DatFolder());
        fs::create_directories(ProgramFolder() / "cg");
        WriteFileBytes(DatFilePath("roll.dat"), "A\r\nend\r\n");
        WriteFileBytes(DatFilePath("my.dat"), "150\r\n3\r\n0\r\n");
        writeBitmap(CgFilePath("pic_bak.bmp"), {240, 320}, Qt::white);
        writeBitmap(CgFilePath("pic0.bmp"), {60, 80}, QColor(0, 128, 0));
        // The globals outlive a window, so each test sets them. RollLine and RollStep get 0 rather
        // than the -1 that a successful start gives them, so a test can tell whether the window's
        // constructor got as far as setting them.
        Score = BestScore = PlayCount = SecretUnlocked = 0;
        RollLine = RollStep = 0;
        testing_support::resetModalAnswers();
    }
};

TEST_F(MainWindowTest, TitleScreenShowsStartAndCreditsOnWhite) {
    TForm1 window;
    EXPECT_EQ(window.size(), QSize(482, 326));
    EXPECT_EQ(window.pos(), QPoint(252, 119));
    EXPECT_EQ(window.palette().color(QPalette::Window), QColor(Qt::white));
    // isVisibleTo() tells whether a control would show once the window does, so the window need
    // not be shown. Nor does it consider position, which is why Button1 outside the client area
    // counts as visible below.
    EXPECT_TRUE(window.start_b->isVisibleTo(&window));
    EXPECT_TRUE(window.start_b3->isVisibleTo(&window));
    EXPECT_FALSE(window.start_b2->isVisibleTo(&window));
    EXPECT_FALSE(window.clear_b->isVisibleTo(&window));
    EXPECT_FALSE(window.cg1->isVisibleTo(&window));
    EXPECT_FALSE(window.roll1->isVisibleTo(&window));
    EXPECT_EQ(window.start_b->text(), QStringLiteral("すたあと"));
    EXPECT_EQ(window.start_b3->text(), QStringLiteral("つくった人"));
    EXPECT_FALSE(window.Timer1.isActive());
    EXPECT_FALSE(window.Timer2.isActive());
    EXPECT_TRUE(window.Timer3.isActive());
    // The reset button lies just right of the client area, seen only in a widened window.
    EXPECT_EQ(window.Button1->geometry(), QRect(484, 4, 33, 37));
    EXPECT_TRUE(window.Button1->isVisibleTo(&window));
    // The file holds 3; creating the window counts this start.
    EXPECT_EQ(PlayCount, 4);
    EXPECT_EQ(BestScore, 150);
    EXPECT_EQ(RollLine, -1);
    EXPECT_EQ(RollStep, -1);
}

// thirdLine is the raw text of the third line in my.dat, so the cases also cover how that text is
// read as a number.
struct SecretCase {
    const char* name;
    const char* thirdLine;
    bool offered;
};

class SecretStartTest : public MainWindowTest, public ::testing::WithParamInterface<SecretCase> {};

TEST_P(SecretStartTest, OfferedWhenAnyRunWasFinished) {
    const auto [name, thirdLine, offered] = GetParam();
    WriteFileBytes(DatFilePath("my.dat"), std::string("0\r\n0\r\n") + thirdLine + "\r\n");
    TForm1 window;
    EXPECT_EQ(window.start_b2->isVisibleTo(&window), offered) << thirdLine;
    EXPECT_EQ(window.start_b2->text(), QStringLiteral("ひみつすたあと"));
}

// Whatever reads as non-zero offers the button, a negative count and the "$10" notation included.
INSTANTIATE_TEST_SUITE_P(FinishedRuns, SecretStartTest,
                         ::testing::Values(SecretCase{"None", "0", false}, SecretCase{"One", "1", true},
                                           SecretCase{"Negative", "-1", true}, SecretCase{"Hex", "$10", true},
                                           SecretCase{"Largest", "2147483647", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MainWindowTest, WorkPicturesAreLoadedAndTheViewsPaintedBlack) {
    TForm1 window;
    // pic_bak.bmp is white in this fixture, so black here can only have been painted by the
    // window. The second group still shows the white of the file.
    for (toolkit::PictureView* view : {window.cg1, window.roll1, window.bak_roll}) {
        ASSERT_EQ(view->bitmap().size(), QSize(240, 320));
        EXPECT_TRUE(allPixelsAre(view->bitmap(), qRgb(0, 0, 0)));
    }
    for (toolkit::PictureView* view : {window.bak_cg, window.mem1, window.mem2}) {
        ASSERT_EQ(view->bitmap().size(), QSize(240, 320));
        EXPECT_TRUE(allPixelsAre(view->bitmap(), qRgb(255, 255, 255)));
    }
    EXPECT_EQ(window.bak_cg2->bitmap().size(), QSize(60, 80));
    EXPECT_EQ(window.mem1->size(), QSize(240, 320));  // sized to its picture
}

TEST_F(MainWindowTest, FirstMissingPictureEndsTheLoadingSilently) {
    // pic_bak.bmp is still there, so bak_cg is filled before the loading reaches the missing file.
    // The views that come after it stay empty, and no box appears.
    fs::remove(CgFilePath("pic0.bmp"));
    TForm1 window;
    EXPECT_TRUE(testing_support::answeredDialogs().empty());
    EXPECT_TRUE(window.bak_cg->hasPicture());
    for (toolkit::PictureView* view :
         {window.bak_cg2, window.bak_roll, window.cg1, window.roll1, window.mem1, window.mem2})
        EXPECT_FALSE(view->hasPicture());
    EXPECT_EQ(RollStep, -1);  // the steps after the pictures still run
}

// Waits, for a loaded machine, until what is awaited is there.
bool within5s(const std::function<bool()>& awaited) {
    // Up to 100 waits of 50 ms make the 5 seconds. The condition is tested before each wait, so
    // one that already holds returns at once.
    for (int pass = 0; pass < 100 && !awaited(); ++pass) QTest::qWait(50);
    return awaited();
}

TEST_F(MainWindowTest, ReadoutShowsTheRollStep) {
    TForm1 window;
    // wait() runs an event loop until the timer fires, and the window's own handler gets its beat
    // there too.
    QSignalSpy tick(&window.Timer3, &toolkit::ReadoutTimer::timeout);
    ASSERT_TRUE(tick.wait(5000));
    EXPECT_EQ(window.l1->caption(), QStringLiteral("-1"));
    // The client area is 326 high, so the readout lies below it and shows only in a heightened
    // window.
    EXPECT_EQ(window.l1->pos(), QPoint(20, 340));
}

// Left alone, the title screen's event loop sleeps as a bare window's does: its two readouts
// wake it only when what they show changes.
TEST_F(MainWindowTest, IdleTitleScreenSleepsUntilAReadoutChanges) {
    TForm1 window;
    TForm2 story;
    window.show();
    // The first beats replace the placeholders.
    ASSERT_TRUE(within5s([&] {
        return window.l1->caption() == QStringLiteral("-1") && story.point_l->caption() == QStringLiteral("0");
    }));

    // The dispatcher emits aboutToBlock each time it is about to sleep, so this counts how often
    // the loop was woken and went back. Counting starts after the placeholders are gone, as
    // replacing them would add wake-ups of its own.
    int sleeps = 0;
    const auto counter = QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock,
                                          [&] { ++sleeps; });
    QEventLoop idle;
    QTimer::singleShot(1000, &idle, &QEventLoop::quit);
    idle.exec();
    EXPECT_LE(sleeps, 3) << "two readouts ticking every 50 ms would wake it 40 times";

    // A value changed meanwhile shows at the next beat.
    QObject::disconnect(counter);
    // The change is made from inside the running event loop, after the idle second, so the readout
    // has to notice it by itself.
    QTimer::singleShot(0, [] { RollStep = 12; });
    EXPECT_TRUE(within5s([&] { return window.l1->caption() == QStringLiteral("12"); }));
}

TEST_F(MainWindowTest, FailedLoadShowsTheErrorBoxAndSkipsTheRest) {
    fs::remove(DatFilePath("roll.dat"));
    WriteFileBytes(DatFilePath("my.dat"), "150\r\n3\r\n1\r\n");
    // Has to be set up before the window exists: the box opens inside the constructor, which does
    // not return until the box is answered.
    testing_support::pressWhenModal(QStringLiteral("OK"));
    TForm1 window;
    ASSERT_EQ(testing_support::answeredDialogs().size(), 1u);
    EXPECT_EQ(testing_support::answeredDialogs()[0].title, QStringLiteral("ポムレット"));
    EXPECT_TRUE(testing_support::answeredDialogs()[0].text.contains(QStringLiteral("roll.dat")));
    // The stored third line is 1, which would offer this button had the records been read.
    // PlayCount at 0 instead of 4 shows the same.
    EXPECT_FALSE(window.start_b2->isVisibleTo(&window));
    EXPECT_EQ(PlayCount, 0);
    // Still the fixture's 0: the step that sets -1 was skipped, unlike after a missing picture,
    // where it runs.
    EXPECT_EQ(RollStep, 0);
    EXPECT_FALSE(window.cg1->hasPicture());

    window.close();
    EXPECT_EQ(ReadFileBytes(DatFilePath("my.dat")), "150\r\n3\r\n1\r\n");  // not replaced by zeros
}

TEST_F(MainWindowTest, CloseStoresTheBestScoreAndTheCountedStart) {
    TForm1 window;
    // One more than the stored best of 150, so the close has to replace it. The start count goes
    // from 3 to 4 in the same write.
    Score = 151;
    window.close();
    EXPECT_EQ(ReadFileBytes(DatFilePath("my.dat")), "151\r\n4\r\n0\r\n");
}

TEST_F(MainWindowTest, ResetButtonZeroesTheStoredRecordsAtTheNextClose) {
    TForm1 window;
    // Clears the records in memory, this start's count included, so the close writes 0 and not 1
    // as the second line. Until then the file still holds 3, since the counted start is not stored
    // before the close either.
    window.Button1->click();
    EXPECT_EQ(ReadFileBytes(DatFilePath("my.dat")), "150\r\n3\r\n0\r\n");  // files untouched until the close
    window.close();
    EXPECT_EQ(ReadFileBytes(DatFilePath("my.dat")), "0\r\n0\r\n0\r\n");
}

TEST_F(MainWindowTest, UnwritableRecordsShowTheErrorBoxAndStillClose) {
    TForm1 window;
    // Shown first, so that being invisible after the close proves that the window did close.
    window.show();
    ASSERT_TRUE(testing_support::answeredDialogs().empty());
    fs::remove(DatFilePath("my.dat"));
    // A folder under the file's name makes the write fail even for root, whom permission bits
    // would not stop. It must still be a folder at the end: the failed write may not clear it
    // away.
    fs::create_directory(DatFilePath("my.dat"));
    testing_support::pressWhenModal(QStringLiteral("OK"));
    window.close();
    EXPECT_FALSE(window.isVisible());
    ASSERT_EQ(testing_support::answeredDialogs().size(), 1u);
    EXPECT_TRUE(testing_support::answeredDialogs()[0].text.contains(QStringLiteral("my.dat")));
    EXPECT_TRUE(fs::is_directory(DatFilePath("my.dat")));
}

}  // namespace
}  // namespace game::test
