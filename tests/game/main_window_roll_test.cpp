/*
 * Drives the credits roll tick by tick and compares its pixels with what each tick should have
 * added. A line is first drawn into bak_roll, then fed row by row into the bottom of roll1 while
 * the older rows move up. Most tests call the timer handler directly, so the tick counts are exact
 * and no real time passes. The roll file has to be written before the window is created, which is
 * why startRoll() does both in that order.
 */
#include <QCoreApplication>
#include <QImage>
#include <algorithm>
#include <vector>

#include "game/records.h"
#include "main_window_fixture.h"
#include "toolkit/bitmap_canvas.h"
#include "toolkit/fonts.h"

namespace game::test {
namespace {

// Rows 0 to 24 of the line bitmap, then row 24 twice more: 25 + 2 ticks. The last of these ticks
// also draws the next line.
constexpr int kTicksPerLine = 27;

bool IsBlack(const QImage& image, const QRect& area) {
    // QRect's bottom() and right() are the last row and column inside the area, hence the
    // inclusive bounds. The mask leaves out the alpha byte.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if ((image.pixel(x, y) & 0xFFFFFF) != 0) return false;
    return true;
}

// Compares 240 pixels, the width of the view. Both images must hold 32 bits a pixel, as the rows
// are read as QRgb.
bool SameRow(const QImage& a, int rowA, const QImage& b, int rowB) {
    return std::equal(reinterpret_cast<const QRgb*>(a.constScanLine(rowA)),
                      reinterpret_cast<const QRgb*>(a.constScanLine(rowA)) + 240,
                      reinterpret_cast<const QRgb*>(b.constScanLine(rowB)));
}

class RollTest : public MainWindowFixture {
protected:
    void startRoll(const std::vector<std::string>& lines) {
        WriteRollFile(lines);
        createWindow();
    }
    const QImage& view() const { return window->roll1->bitmap(); }
    const QImage& lineBitmap() const { return window->bak_roll->bitmap(); }
    // Reads each child's own hidden flag, which does not depend on the window being shown; these
    // tests never show it.
    std::vector<bool> hiddenControls() const {
        std::vector<bool> hidden;
        for (const QWidget* control : window->findChildren<QWidget*>()) hidden.push_back(control->isHidden());
        return hidden;
    }
};

// The first tick draws a line before its text is tested, so "end" reaches the line bitmap. The
// second tick finds it and stops before a row of it gets into the view.
TEST_F(RollTest, FirstLineEndShowsTheButtonAtTheSecondTickOnABlackView) {
    startRoll({"end", "never shown"});
    tickRoll();
    EXPECT_FALSE(finishButtonShown());
    EXPECT_FALSE(IsBlack(lineBitmap(), QRect(0, 0, 240, 25))) << "\"end\" is drawn into the line bitmap";

    tickRoll();
    EXPECT_TRUE(finishButtonShown());
    EXPECT_TRUE(IsBlack(view(), QRect(0, 0, 240, 320)));
}

TEST_F(RollTest, EachLineScrollsInAsABandOf27RowsThenTheRollStandsStill) {
    startRoll({"A", "B", "end"});
    tickRoll();
    const QImage lineA = lineBitmap().copy();
    tickRoll(kTicksPerLine);
    const QImage lineB = lineBitmap().copy();
    tickRoll(kTicksPerLine);
    ASSERT_FALSE(finishButtonShown()) << "55 ticks: \"end\" has just been drawn";
    const std::vector<bool> hiddenBefore = hiddenControls();

    tickRoll();
    ASSERT_TRUE(finishButtonShown()) << "at the 56th tick";
    // The button is put back to hidden for the comparison, so a difference in the lists can come
    // only from another control.
    window->clear_b->hide();
    EXPECT_EQ(hiddenControls(), hiddenBefore) << "only the finish button changes";
    window->clear_b->show();

    // What each of the 55 scrolling ticks put into the bottom row, oldest first: the tick that
    // draws A keeps black, then each line's rows 0..24 and two more copies of row 24.
    std::vector<std::pair<const QImage*, int>> fed;
    for (const QImage* line : {&lineA, &lineB}) {
        for (int row = 0; row < 25; ++row) fed.emplace_back(line, row);
        fed.emplace_back(line, 24);
        fed.emplace_back(line, 24);
    }
    ASSERT_EQ(fed.size(), 54u);
    const QImage& shown = view();
    // Row 319 holds the newest row, fed[53], which is B's row 24. Going up, j = 53 reaches row 266
    // and fed[0], A's row 0.
    for (int j = 0; j < 54; ++j) {
        const auto& [line, row] = fed[fed.size() - 1 - j];
        EXPECT_TRUE(SameRow(shown, 319 - j, *line, row)) << "view row " << 319 - j;
    }
    EXPECT_TRUE(IsBlack(shown, QRect(0, 0, 240, 320 - 54)));
    EXPECT_FALSE(IsBlack(shown, QRect(0, 320 - 54, 240, 27))) << "A is drawn";

    const QImage stopped = shown.copy();
    // Thirty ticks are more than the 27 of a whole line, so a roll still moving would have changed
    // the view.
    tickRoll(30);
    EXPECT_EQ(view(), stopped);
    EXPECT_TRUE(finishButtonShown());
}

TEST_F(RollTest, ShiftJisLineIsDrawnAsItsJapaneseText) {
    const QString text = QStringLiteral("ポムレット①");
    startRoll({Cp932(text)});
    tickRoll();

    // The expected picture is drawn with the same canvas and font from the Unicode text, so a
    // wrong decoding of the file's bytes shows up as different glyphs.
    QImage expected(240, 320, QImage::Format_RGB32);
    expected.fill(Qt::black);
    toolkit::BitmapCanvas canvas(expected);
    canvas.setFont(toolkit::pixelFont(toolkit::kPGothicFace, 21, true));
    canvas.setTextColor(Qt::white);
    canvas.setTextBackground(Qt::black);
    canvas.textOut(0, 0, text);
    EXPECT_EQ(lineBitmap(), expected);
}

TEST_F(RollTest, LineWiderThanTheViewIsCutAtItsRightEdge) {
    startRoll({Cp932(QString(30, QChar(0xFF2D)))});  // thirty full-width M
    tickRoll(kTicksPerLine);

    const QImage& shown = view();
    // The first tick draws the line and the other 26 feed rows, so the band starts at row 320 - 26
    // = 294.
    EXPECT_FALSE(IsBlack(shown, QRect(230, 320 - 26, 10, 26))) << "the text reaches the last column";
    EXPECT_EQ(lineBitmap().width(), 240);
}

TEST_F(RollTest, RollWithoutEndStopsAfterTheLastLineOfTheTable) {
    startRoll(std::vector<std::string>(RollLineCount, "x"));
    // One tick draws the first line and each line then takes 27. The tick after those finds the
    // table used up, with RollLine one past the last index.
    const int tableTicks = int(RollLineCount) * kTicksPerLine;
    tickRoll(tableTicks + 1);
    ASSERT_FALSE(finishButtonShown());
    EXPECT_EQ(RollLine, int(RollLineCount));

    const QImage before = view().copy();
    tickRoll();
    EXPECT_TRUE(finishButtonShown());
    tickRoll(5);
    EXPECT_EQ(view(), before);
}

TEST_F(RollTest, ReadoutCountsTheRowsOfEachLine) {
    createWindow();
    std::vector<QString> shown;
    // The readout is taken before each tick, so the first entry is the state at creation. After 27
    // ticks the step is back at -1, and the 28th tick draws the next line and sets it to 0.
    for (int tick = 0; tick < kTicksPerLine + 2; ++tick) {
        window->Timer3Timer();
        shown.push_back(window->l1->caption());
        tickRoll();
    }
    std::vector<QString> expected{QStringLiteral("-1")};
    for (int row = 0; row <= 25; ++row) expected.push_back(QString::number(row));
    expected.push_back(QStringLiteral("-1"));
    expected.push_back(QStringLiteral("0"));
    EXPECT_EQ(shown, expected);
}

TEST_F(RollTest, TimersRunTheRollAndTheSlideshowOnceStarted) {
    createWindow();
    EXPECT_EQ(window->Timer1.interval(), 60);
    EXPECT_EQ(window->Timer2.interval(), 15000);
    EXPECT_FALSE(window->Timer1.isActive() || window->Timer2.isActive()) << "stopped until a run ends";

    // An interval of 0 lets the timers fire whenever events are processed, instead of after 60 ms
    // and 15 s. The limit of 100 passes keeps a dead timer from hanging the test.
    window->Timer1.start(0);
    window->Timer2.start(0);
    for (int pass = 0; pass < 100 && (RollLine < 0 || PictureIndex == 0); ++pass) QCoreApplication::processEvents();
    EXPECT_GE(RollLine, 0);
    EXPECT_GE(PictureIndex, 1);
}

}  // namespace
}  // namespace game::test
