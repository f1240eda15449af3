/*
 * Checks what BitmapCanvas draws, pixel by pixel, on small bitmaps made in memory. A test wraps a
 * canvas around a target, sets the brush, pen or font, draws, and then reads the target itself, so
 * it also relies on the canvas writing straight into the image it was given. Plain filled sources
 * show how colours are combined, and numbered ones show where each pixel came from. Areas built
 * with rectFromEdges leave out their right and bottom edges. The last test obtains its canvas from
 * a PictureView instead.
 */
#include "toolkit/bitmap_canvas.h"

#include <gtest/gtest.h>

#include "toolkit/fonts.h"
#include "toolkit/picture_view.h"

namespace toolkit {
namespace {

// The colour may come without alpha, as in 0xFFFFFF, because pixel() reports an RGB32 pixel as
// opaque.
QImage filled(int width, int height, QRgb colour) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// Every pixel a colour of its own, so that a misplaced pixel shows.
QImage numbered(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    // Red holds x and green holds y, so a wrong pixel tells its origin: (5, 2) becomes 5, 2, 61.
    // Colours stay unique only up to 256 pixels each way.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) image.setPixel(x, y, qRgb(x, y, (x * 7 + y * 13) & 0xFF));
    return image;
}

// Colours are written as 0xRRGGBB without alpha.
struct RasterCase {
    const char* name;
    RasterOp op;
    QRgb source, brush, target, expected;
};

void PrintTo(const RasterCase& c, std::ostream* os) { *os << c.name; }

class RasterOpTest : public ::testing::TestWithParam<RasterCase> {};

TEST_P(RasterOpTest, CombinesSourceBrushAndTargetInsideTheAreaOnly) {
    const RasterCase& c = GetParam();
    QImage target = filled(5, 4, c.target);
    const QImage source = filled(5, 4, c.source);
    BitmapCanvas canvas(target);
    canvas.setBrushColor(QColor(c.brush));
    // Covers columns 1 to 3 and rows 1 to 2, which leaves a border on every side to show any
    // drawing outside the area.
    canvas.bitBlt(rectFromEdges(1, 1, 4, 3), source, QPoint(0, 0), c.op);

    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x) {
            const bool inside = x >= 1 && x < 4 && y >= 1 && y < 3;
            // The table's colours lack the alpha that pixel() returns, so it is added here.
            EXPECT_EQ(target.pixel(x, y), (inside ? c.expected : c.target) | 0xFF000000u) << x << "," << y;
        }
}

// MERGECOPY ANDs source and brush: 0x12F0FF & 0xFF0F3C = 0x12003C, with no trace of the target
// 0xABCDEF. SRCPAINT ORs source and target: 0x00F001 | 0x0F0010 = 0x0FF011.
INSTANTIATE_TEST_SUITE_P(
    Canvas, RasterOpTest,
    ::testing::Values(RasterCase{"SrcCopy", SRCCOPY, 0x123456, 0x000000, 0xABCDEF, 0x123456},
                      RasterCase{"MergeCopyAndsTheBrush", MERGECOPY, 0x12F0FF, 0xFF0F3C, 0xABCDEF, 0x12003C},
                      RasterCase{"MergeCopyWhiteBrushKeepsSource", MERGECOPY, 0x5A6B7C, 0xFFFFFF, 0x000000, 0x5A6B7C},
                      RasterCase{"MergeCopyBlackBrushGivesBlack", MERGECOPY, 0x5A6B7C, 0x000000, 0xFFFFFF, 0x000000},
                      RasterCase{"NotSrcCopy", NOTSRCCOPY, 0x00FF0F, 0x000000, 0x123456, 0xFF00F0},
                      RasterCase{"SrcPaintOrsTargetAndSource", SRCPAINT, 0x00F001, 0x000000, 0x0F0010, 0x0FF011}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BitmapCanvas, PatternBrushIsAlignedWithTheTargetOriginNotTheArea) {
    const QImage pattern = numbered(8, 8);
    QImage target = filled(21, 13, qRgb(1, 2, 3));
    // ANDing with white changes nothing, so MERGECOPY leaves the bare pattern in the target.
    const QImage white = filled(21, 13, 0xFFFFFF);
    BitmapCanvas canvas(target);
    canvas.setPatternBrush(pattern);
    // Starts at (3, 5), off the 8-pixel grid: a pattern anchored at the area would put its pixel
    // (0, 0) there instead of (3, 5).
    const QRect area = rectFromEdges(3, 5, 20, 13);
    canvas.bitBlt(area, white, QPoint(0, 0), MERGECOPY);

    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            ASSERT_EQ(target.pixel(x, y), pattern.pixel(x % 8, y % 8)) << x << "," << y;
    // The column just left of the area keeps its fill.
    EXPECT_EQ(target.pixel(2, 5), qRgb(1, 2, 3));
}

TEST(BitmapCanvas, PatternBrushTakesTheTopLeftEightByEightOfALargerBitmap) {
    const QImage pattern = numbered(33, 21);
    QImage target = filled(16, 16, 0);
    const QImage white = filled(16, 16, 0xFFFFFF);
    BitmapCanvas canvas(target);
    canvas.setPatternBrush(pattern);
    canvas.bitBlt(target.rect(), white, QPoint(0, 0), MERGECOPY);
    // 9 and 10 wrap to 1 and 2 with an 8 x 8 tile; repeating the whole 33 x 21 bitmap would show
    // its pixel (9, 10).
    EXPECT_EQ(target.pixel(9, 10), pattern.pixel(1, 2));

    canvas.clearPatternBrush();
    canvas.bitBlt(target.rect(), white, QPoint(0, 0), MERGECOPY);
    // No brush colour was set on this canvas, so the white comes from its default brush.
    EXPECT_EQ(target.pixel(9, 10), qRgb(255, 255, 255)) << "the solid white brush is back";
}

TEST(BitmapCanvas, StretchByFourMakesExactBlocks) {
    const QImage source = numbered(64, 90);
    QImage target = filled(240, 320, 0);
    BitmapCanvas canvas(target);
    // Only 60 x 80 of the 64 x 90 source is used, so the scale is exactly 4 both ways and the last
    // target pixel (239, 319) reads (59, 79). Scaling the whole source would miss these blocks.
    canvas.stretchBlt(rectFromEdges(0, 0, 240, 320), source, rectFromEdges(0, 0, 60, 80), SRCCOPY);

    for (int y = 0; y < 320; ++y)
        for (int x = 0; x < 240; ++x) ASSERT_EQ(target.pixel(x, y), source.pixel(x / 4, y / 4)) << x << "," << y;
}

TEST(BitmapCanvas, StretchLeavesTargetPixelsWithoutSourceAlone) {
    const QImage source = numbered(2, 2);
    QImage target = filled(8, 8, qRgb(9, 9, 9));
    BitmapCanvas canvas(target);
    // The source area is twice the bitmap's size each way. At scale 2, target columns 0 to 3 read
    // source columns 0 and 1, while columns 4 to 7 ask for 2 and 3, which do not exist.
    canvas.stretchBlt(target.rect(), source, rectFromEdges(0, 0, 4, 4), SRCCOPY);

    EXPECT_EQ(target.pixel(3, 3), source.pixel(1, 1));
    EXPECT_EQ(target.pixel(4, 0), qRgb(9, 9, 9));
    EXPECT_EQ(target.pixel(0, 7), qRgb(9, 9, 9));
}

// Nine of the ten rows move by one, so source and target overlap in eight.
struct ScrollCase {
    const char* name;
    int sourceTop, targetTop;
};

void PrintTo(const ScrollCase& c, std::ostream* os) { *os << c.name; }

class SelfCopyTest : public ::testing::TestWithParam<ScrollCase> {};

TEST_P(SelfCopyTest, CopyOntoItselfMovesEveryRowIntact) {
    const ScrollCase& c = GetParam();
    const QImage before = numbered(6, 10);
    // QImage shares the pixels until one copy is written to, so before keeps the original rows for
    // the comparison.
    QImage image = before;
    BitmapCanvas canvas(image);
    // Moving down is the harder direction: copying from the top row on would overwrite row 1
    // before it is read and spread row 0 over the whole image.
    canvas.bitBlt(QRect(0, c.targetTop, 6, 9), image, QPoint(0, c.sourceTop), SRCCOPY);

    for (int y = 0; y < 10; ++y) {
        const bool moved = y >= c.targetTop && y < c.targetTop + 9;
        // For Down, row 3 comes from 3 - 1 + 0 = 2. The one row outside the target area, 0 for
        // Down and 9 for Up, must stay as it was.
        const int from = moved ? y - c.targetTop + c.sourceTop : y;
        for (int x = 0; x < 6; ++x) ASSERT_EQ(image.pixel(x, y), before.pixel(x, from)) << x << "," << y;
    }
}

INSTANTIATE_TEST_SUITE_P(Canvas, SelfCopyTest, ::testing::Values(ScrollCase{"Up", 1, 0}, ScrollCase{"Down", 0, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(BitmapCanvas, CopiesAreClippedToBothBitmaps) {
    const QImage source = numbered(4, 4);
    QImage target = filled(4, 4, 0);
    BitmapCanvas canvas(target);
    // The area reaches past all four sides of the target. Clipping its left and top must advance
    // the source by the same amount, or the picture would shift.
    canvas.bitBlt(rectFromEdges(-2, -2, 6, 6), source, QPoint(-1, -1), SRCCOPY);

    // Target (x, y) takes source (x + 1, y + 1) where both exist.
    EXPECT_EQ(target.pixel(0, 0), source.pixel(1, 1));
    EXPECT_EQ(target.pixel(2, 2), source.pixel(3, 3));
    // This pixel would need source (4, 4), one past the last, so it keeps its fill.
    EXPECT_EQ(target.pixel(3, 3), qRgb(0, 0, 0));
}

TEST(BitmapCanvas, ReadsEightBitPalettedSources) {
    QImage source(2, 1, QImage::Format_Indexed8);
    source.setColorCount(256);
    for (int i = 0; i < 256; ++i) source.setColor(i, qRgb(i, i, i));
    // In an indexed image setPixel takes a colour table index, here 0 for black and 255 for white,
    // which NOTSRCCOPY then swaps.
    source.setPixel(0, 0, 0);
    source.setPixel(1, 0, 255);
    QImage target = filled(2, 1, qRgb(7, 7, 7));
    BitmapCanvas canvas(target);
    canvas.bitBlt(target.rect(), source, QPoint(0, 0), NOTSRCCOPY);

    EXPECT_EQ(target.pixel(0, 0), qRgb(255, 255, 255));
    EXPECT_EQ(target.pixel(1, 0), qRgb(0, 0, 0));
}

TEST(BitmapCanvas, RectangleHasAPenOutlineAndABrushInside) {
    QImage target = filled(7, 6, qRgb(1, 1, 1));
    BitmapCanvas canvas(target);
    canvas.setPenColor(Qt::red);
    canvas.setBrushColor(Qt::blue);
    canvas.rectangle(rectFromEdges(1, 1, 6, 5));

    const QRgb red = qRgb(255, 0, 0), blue = qRgb(0, 0, 255), untouched = qRgb(1, 1, 1);
    // One string for each row: R is the pen, B the brush and 0 untouched. The outline lies inside
    // the area, on columns 1 and 5 and rows 1 and 4.
    const char* expected[] = {"0000000", "0RRRRR0", "0RBBBR0", "0RBBBR0", "0RRRRR0", "0000000"};
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 7; ++x) {
            const char c = expected[y][x];
            EXPECT_EQ(target.pixel(x, y), c == 'R' ? red : c == 'B' ? blue : untouched) << x << "," << y;
        }
}

struct CutRectangleCase {
    const char* name;
    QRect area;
    const char* expected[6];
};

// A rectangle reaching past the picture keeps the pen only on its own edges that lie inside.
TEST(BitmapCanvas, RectanglePastTheEdgesOutlinesOnlyItsOwnEdges) {
    // In the first case the area spans columns and rows -1 to 3, so its left and top outlines fall
    // outside and only column 3 and row 3 show the pen. In the last no edge is inside, so all is
    // brush. Clipping the area before outlining it would draw a false edge along the picture's
    // border.
    const CutRectangleCase cases[] = {
        {"top left", rectFromEdges(-1, -1, 4, 4), {"BBBR000", "BBBR000", "BBBR000", "RRRR000", "0000000", "0000000"}},
        {"right", rectFromEdges(4, 2, 9, 5), {"0000000", "0000000", "0000RRR", "0000RBB", "0000RRR", "0000000"}},
        {"all round", rectFromEdges(-2, -2, 9, 8), {"BBBBBBB", "BBBBBBB", "BBBBBBB", "BBBBBBB", "BBBBBBB", "BBBBBBB"}},
    };
    const QRgb red = qRgb(255, 0, 0), blue = qRgb(0, 0, 255), untouched = qRgb(1, 1, 1);
    for (const CutRectangleCase& c : cases) {
        QImage target = filled(7, 6, untouched);
        BitmapCanvas canvas(target);
        canvas.setPenColor(Qt::red);
        canvas.setBrushColor(Qt::blue);
        canvas.rectangle(c.area);
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 7; ++x) {
                const char k = c.expected[y][x];
                EXPECT_EQ(target.pixel(x, y), k == 'R'   ? red
                                              : k == 'B' ? blue
                                                         : untouched)
                    << c.name << ": " << x << "," << y;
            }
    }
}

// How many pixels of each kind a picture has.
struct Census {
    int white = 0, black = 0, other = 0;
};

Census census(const QImage& image, const QRect& area) {
    Census result;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            // The alpha is masked off so that the pixel compares with plain RGB values.
            const QRgb pixel = image.pixel(x, y) & 0xFFFFFF;
            (pixel == 0xFFFFFF ? result.white : pixel == 0 ? result.black : result.other)++;
        }
    return result;
}

TEST(BitmapCanvas, TextIsDrawnInPlainPixelsWithinItsCell) {
    // Ground and text background are both black, so whatever is white comes from the glyphs.
    QImage target = filled(240, 60, 0);
    BitmapCanvas canvas(target);
    canvas.setFont(pixelFont(kPGothicFace, 21, true));
    canvas.setTextColor(Qt::white);
    canvas.setTextBackground(Qt::black);
    canvas.textOut(0, 0, QStringLiteral("ポムレット"));

    const Census cell = census(target, QRect(0, 0, 240, 25));
    // Guards the next check, which would also pass if no text had been drawn.
    EXPECT_GT(cell.white, 50);
    // Smoothing would leave greys between black and white, which the census counts as other.
    EXPECT_EQ(cell.other, 0) << "no smoothed edges";
    EXPECT_EQ(census(target, QRect(0, 25, 240, 35)).white, 0) << "nothing below the cell";
}

TEST(BitmapCanvas, TextWiderThanTheBitmapIsCutAtItsEdge) {
    QImage target = filled(40, 30, 0);
    BitmapCanvas canvas(target);
    canvas.setFont(pixelFont(kPGothicFace, 21, true));
    canvas.setTextColor(Qt::white);
    canvas.setTextBackground(Qt::black);
    canvas.textOut(0, 0, QStringLiteral("ＭＭＭＭＭＭＭＭ"));

    // Eight full-width letters at 21 px need far more than 40 pixels, so the last ten columns must
    // hold part of the text.
    EXPECT_GT(census(target, QRect(30, 0, 10, 30)).white, 0) << "the text runs up to the last column";
}

TEST(PictureViewCanvas, AViewWithoutPictureGetsAWhiteBitmapOfItsSize) {
    PictureView view;
    view.resize(33, 21);
    // Must come before bitmap() is read, as asking for the canvas is what gives the view its white
    // bitmap.
    BitmapCanvas canvas = view.canvas();
    ASSERT_EQ(view.bitmap().size(), QSize(33, 21));
    EXPECT_EQ(view.bitmap().pixel(32, 20), qRgb(255, 255, 255));

    canvas.setBrushColor(Qt::black);
    canvas.setPenColor(Qt::black);
    // Pen and brush are both black, so (7, 7), the outline's last corner, is black only if the
    // drawing reached the view's bitmap.
    canvas.rectangle(QRect(0, 0, 8, 8));
    EXPECT_EQ(view.bitmap().pixel(7, 7), qRgb(0, 0, 0)) << "the canvas draws on the view's own bitmap";
}

}  // namespace
}  // namespace toolkit
