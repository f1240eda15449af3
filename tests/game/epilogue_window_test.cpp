/*
 * Checks the epilogue window: the caption that changes with mouse presses, the eye that winks on a
 * timer, and the close that stores the records and ends the program. The fixture makes the main
 * window first and the epilogue after it. Some tests call the window's handlers directly; where
 * Qt's routing of the mouse matters, the window is shown and gets mouse events. The last test
 * compares grabbed pictures pixel by pixel.
 */
#include <QApplication>
#include <QTest>
#include <QTimer>
#include <set>

#include "game/epilogue_window.h"
#include "game/game_random.h"
#include "game/program_folder.h"
#include "game/records.h"
#include "game/wink_overlay.h"
#include "main_window_fixture.h"
#include "tests/support/whole_files.h"
#include "toolkit/nearest_scale.h"

namespace game::test {

using testing_support::ReadFileBytes;

namespace {

const QString kTitle = QStringLiteral("Epiloge");
const QString kDedication = QStringLiteral("このゲームをルピンミルク（飲み物）に捧げます");
const QString kSignature = QStringLiteral("モコより");

class EpilogueTest : public MainWindowFixture {
protected:
    // The main window has to exist first, because the epilogue takes its position from it when it
    // is created.
    EpilogueTest() {
        createWindow();
        epilogue = std::make_unique<TForm3>();
    }
    int labelRightEdge() const { return epilogue->l1->x() + epilogue->l1->width(); }

    std::unique_ptr<TForm3> epilogue;
};

TEST_F(EpilogueTest, OpensOnTheTitleWithTheBlinkRunning) {
    EXPECT_EQ(epilogue->windowTitle(), QStringLiteral("エピローグ"));
    EXPECT_EQ(epilogue->size(), QSize(413, 299));
    EXPECT_EQ(epilogue->Image1->geometry(), QRect(0, 0, 413, 300));
    // Fits a 200 x 150 scene stretched to 413 x 300: columns 50 to 100 land at 103.25 and 206.5,
    // which touches pixels 103 to 206, 104 in all, and 100 rows become 200.
    EXPECT_EQ(epilogue->pic2->geometry(), QRect(103, 0, 104, 200));
    EXPECT_TRUE(epilogue->pic2->isHidden());
    EXPECT_EQ(epilogue->l1->caption(), kTitle);
    EXPECT_EQ(labelRightEdge(), 410);
    EXPECT_TRUE(epilogue->Timer1.isActive());
    EXPECT_EQ(epilogue->Timer1.interval(), 5000);
}

TEST_F(EpilogueTest, TakesTheMainWindowsPlaceOnlyAtCreation) {
    EXPECT_EQ(epilogue->pos(), window->pos());
    window->move(400, 300);
    EXPECT_NE(epilogue->pos(), window->pos());
}

class CaptionCycleTest : public EpilogueTest, public ::testing::WithParamInterface<Qt::MouseButton> {};

TEST_P(CaptionCycleTest, EveryPressOverTheCaptionAdvancesItAndThreeBringItBack) {
    epilogue->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(epilogue.get()));
    const std::vector<QString> cycle{kDedication, kSignature, kTitle};
    for (const QString& expected : cycle) {
        // Taken anew for each press: the right edge stays but the width follows the text, so the
        // centre moves with every caption.
        const QPoint centre = epilogue->l1->geometry().center();
        QTest::mousePress(epilogue->windowHandle(), GetParam(), {}, centre);
        QTest::mouseRelease(epilogue->windowHandle(), GetParam(), {}, centre);
        EXPECT_EQ(epilogue->l1->caption(), expected);
        EXPECT_EQ(labelRightEdge(), 410) << "the caption keeps its right edge";
        if (expected == kDedication) {
            EXPECT_GT(epilogue->l1->width(), 200) << "the dedication reaches far to the left";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Epilogue, CaptionCycleTest,
                         ::testing::Values(Qt::LeftButton, Qt::RightButton, Qt::MiddleButton));

TEST_F(EpilogueTest, DoubleClickIsTwoSteps) {
    epilogue->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(epilogue.get()));
    QTest::mouseDClick(epilogue->windowHandle(), Qt::LeftButton, {}, epilogue->l1->geometry().center());
    EXPECT_EQ(epilogue->l1->caption(), kSignature);
}

TEST_F(EpilogueTest, AnyOtherCaptionStaysAsItIs) {
    epilogue->l1->setCaption(QStringLiteral("?"));
    epilogue->l1MouseDown();
    EXPECT_EQ(epilogue->l1->caption(), QStringLiteral("?"));
}

TEST_F(EpilogueTest, EachBlinkTogglesTheOverlayAndWaitsFiveToTenSeconds) {
    RandSeed(20261219);
    std::set<int> intervals;
    for (int tick = 0; tick < 60; ++tick) {
        const bool wasHidden = epilogue->pic2->isHidden();
        epilogue->Timer1Timer();
        ASSERT_EQ(epilogue->pic2->isHidden(), !wasHidden);
        const int interval = epilogue->Timer1.interval();
        ASSERT_GE(interval, 5000);
        ASSERT_LE(interval, 9999);
        intervals.insert(interval);
    }
    // 60 draws from 5000 possible values hardly ever repeat, so more than 30 different ones is a
    // loose bound that a fixed interval would still miss.
    EXPECT_GT(intervals.size(), 30u) << "the intervals are drawn at random";
}

TEST_F(EpilogueTest, ClosingStoresTheRecordsAndEndsTheProgram) {
    WriteRecordsFile(100, 4, 1);
    // The fixture's windows were made before this file was written, so both are made anew to start
    // from it. Best score 100 gives way to 250, start count 4 becomes 5, and the finished runs
    // stay at 1.
    window.reset();
    epilogue.reset();
    createWindow();
    epilogue = std::make_unique<TForm3>();
    Score = 250;
    epilogue->show();
    // Fires only once exec() runs the event loop, so the close is what ends that loop.
    QTimer::singleShot(0, epilogue.get(), &QWidget::close);
    EXPECT_EQ(QApplication::exec(), 0) << "the event loop ends";
    EXPECT_EQ(ReadFileBytes(DatFilePath("my.dat")), "250\r\n5\r\n1\r\n");
}

// A scene whose pixels all differ, and its part from column 50 with a few pixels changed.
struct WinkPictures {
    WinkPictures() {
        for (int y = changed.top(); y <= changed.bottom(); ++y)
            for (int x = changed.left(); x <= changed.right(); ++x) part.setPixel(x, y, qRgb(250, 0, 250));
    }
    const QImage scene = NumberedPicture(200, 150, 3);
    // Copied from scene, so scene has to be declared before it.
    QImage part = scene.copy(QRect(kWinkPosition, QSize(50, 100)));
    const QRect changed{18, 30, 5, 3};  // in the part
};

TEST_F(EpilogueTest, ShowingTheOverlayChangesOnlyTheWinkingPixels) {
    const WinkPictures pictures;
    epilogue->Image1->setPicture(pictures.scene);
    epilogue->pic2->setPicture(WinkOverlay(pictures.scene, pictures.part));

    epilogue->pic2->hide();
    const QImage closed = epilogue->grab().toImage().convertToFormat(QImage::Format_RGB32);
    epilogue->pic2->show();
    const QImage winking = epilogue->grab().toImage().convertToFormat(QImage::Format_RGB32);

    const QRect changedInScene = pictures.changed.translated(kWinkPosition);
    int changedPixels = 0;
    for (int y = 0; y < closed.height(); ++y)
        for (int x = 0; x < closed.width(); ++x) {
            // Traces the window's pixel back to the scene's pixel it shows. The height is Image1's
            // 300, not the 299 rows of the grabbed window.
            const QPoint source(toolkit::nearestSourceOffset(x, 413, 200), toolkit::nearestSourceOffset(y, 300, 150));
            const bool winks = changedInScene.contains(source);
            ASSERT_EQ(closed.pixel(x, y) != winking.pixel(x, y), winks) << x << "," << y;
            changedPixels += winks;
        }
    // If the changed part showed nowhere, the loop would pass without having compared a single
    // winking pixel.
    EXPECT_GT(changedPixels, 0);
}

}  // namespace
}  // namespace game::test
