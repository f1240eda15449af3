// The canvas's row-wise block copies against a plain per-pixel model of the same operations, on
// random bitmaps, areas, pattern offsets and self-copies.

#include <gtest/gtest.h>

#include <random>

#include "toolkit/bitmap_canvas.h"
#include "toolkit/nearest_scale.h"

namespace toolkit {
namespace {

// An opaque alpha byte, ORed into each combined result so that whole words can be compared.
constexpr QRgb kOpaque = 0xFF000000u;

// The model's own brush, either one solid colour or a repeating tile, kept apart from the canvas
// so that the two can disagree.
struct Brush {
    bool pattern = false;
    QImage tile;  // 8 x 8 when pattern
    QRgb colour = 0;

    // Takes target coordinates, not offsets into the area, so the tile stays put when the area
    // moves. The mask wraps every 8 pixels: x = 9 reads column 1.
    QRgb at(int x, int y) const { return pattern ? tile.pixel(x & 7, y & 7) : colour; }
};

// Works on whole words, then forces the alpha: NOTSRCCOPY of 0xFF00FF0F gives 0x00FF00F0, and
// 0xFFFF00F0 once opaque. The brush counts for MERGECOPY only, the old target for SRCPAINT only.
QRgb combined(RasterOp op, QRgb source, QRgb brush, QRgb target) {
    switch (op) {
        case SRCCOPY:
            return source | kOpaque;
        case MERGECOPY:
            return (source & brush) | kOpaque;
        case NOTSRCCOPY:
            return ~source | kOpaque;
        case SRCPAINT:
            return target | source | kOpaque;
    }
    // An operation outside the four leaves the target word as it was.
    return target;
}

// Raw words: pixel() would hide an alpha byte that the canvas left unset.
QRgb wordAt(const QImage& image, int x, int y) { return reinterpret_cast<const QRgb*>(image.constScanLine(y))[x]; }

// Every source pixel is read from the bitmaps as they were before the copy.
void referenceBitBlt(QImage& target, const QImage& source, const QRect& area, QPoint sourceTopLeft, RasterOp op,
                     const Brush& brush) {
    // A deep copy, because source and target may be the same image; without it a self-copy would
    // read pixels that this loop has already overwritten.
    const QImage before = source.copy();
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            // With the area starting at x = 5 and the source at 2, target column 7 reads source
            // column 4.
            const int sx = sourceTopLeft.x() + x - area.left(), sy = sourceTopLeft.y() + y - area.top();
            // Clipping is decided pixel by pixel: where either side lies outside its bitmap, the
            // target keeps its old word.
            if (!target.rect().contains(x, y) || !before.rect().contains(sx, sy)) continue;
            auto* word = reinterpret_cast<QRgb*>(target.scanLine(y)) + x;
            *word = combined(op, wordAt(before, sx, sy), brush.at(x, y), *word);
        }
}

// Differs from referenceBitBlt only in how a source pixel is found: columns and rows are scaled
// separately by nearestSourceOffset.
void referenceStretchBlt(QImage& target, const QImage& source, const QRect& area, const QRect& sourceArea, RasterOp op,
                         const Brush& brush) {
    const QImage before = source.copy();
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            // The offset counts from the unclipped area and uses its full width, so cutting the
            // area at the bitmap's edge does not change which source pixel the visible ones get.
            const int sx = sourceArea.x() + nearestSourceOffset(x - area.x(), area.width(), sourceArea.width());
            const int sy = sourceArea.y() + nearestSourceOffset(y - area.y(), area.height(), sourceArea.height());
            if (!target.rect().contains(x, y) || !before.rect().contains(sx, sy)) continue;
            auto* word = reinterpret_cast<QRgb*>(target.scanLine(y)) + x;
            *word = combined(op, wordAt(before, sx, sy), brush.at(x, y), *word);
        }
}

// All random values come from one generator, so the order of the calls decides every case: a draw
// added anywhere changes all that follow it.
class RandomDrawing {
public:
    explicit RandomDrawing(unsigned seed) : random_(seed) {}

    // Both ends are included, and low must not exceed high.
    int between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }

    // Any alpha in an ARGB32 source, so that a copy that forgets to make pixels opaque shows.
    QImage bitmap(int width, int height, QImage::Format format) {
        QImage image(width, height, format);
        // Without arguments the distribution spans every 32-bit value, so alpha is random too.
        std::uniform_int_distribution<QRgb> word;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                reinterpret_cast<QRgb*>(image.scanLine(y))[x] =
                    format == QImage::Format_RGB32 ? word(random_) | kOpaque : word(random_);
        return image;
    }

    // Partly or wholly outside a bitmap of this size now and then.
    QRect area(QSize size) {
        // The left edge may equal the width, one past the last column, and a left edge of -6 with
        // a width of 3 ends at column -4; both areas miss the bitmap altogether.
        return QRect(between(-6, size.width()), between(-6, size.height()), between(1, size.width() + 8),
                     between(1, size.height() + 8));
    }

    Brush brush() {
        Brush brush;
        // Two brushes in three are patterns.
        brush.pattern = between(0, 2) != 0;
        brush.tile = bitmap(8, 8, QImage::Format_RGB32);
        brush.colour = std::uniform_int_distribution<QRgb>()(random_) | kOpaque;
        return brush;
    }

private:
    std::mt19937 random_;
};

// Expects a fresh canvas, as the solid branch does not clear a pattern set earlier.
void setBrush(BitmapCanvas& canvas, const Brush& brush) {
    if (brush.pattern)
        canvas.setPatternBrush(brush.tile);
    else
        canvas.setBrushColor(QColor(brush.colour));
}

struct RandomCase {
    const char* name;
    RasterOp op;
    bool ontoItself;
};

// GoogleTest finds this by argument type and prints the name in place of the raw bytes.
void PrintTo(const RandomCase& c, std::ostream* os) { *os << c.name; }

class CanvasAgainstReference : public ::testing::TestWithParam<RandomCase> {
protected:
    static constexpr int kRounds = 400;
};

// A failed ASSERT leaves only this helper, so a bad round reports its first wrong pixel and the
// caller goes on with the next round. The sizes are compared first to keep the word reads inside
// both images.
void expectSameWords(const QImage& actual, const QImage& expected, int round) {
    ASSERT_EQ(actual.size(), expected.size());
    for (int y = 0; y < expected.height(); ++y)
        for (int x = 0; x < expected.width(); ++x)
            ASSERT_EQ(wordAt(actual, x, y), wordAt(expected, x, y)) << "round " << round << " at " << x << "," << y;
}

TEST_P(CanvasAgainstReference, BitBltMatchesThePerPixelModel) {
    const RandomCase& c = GetParam();
    // The seed is fixed for each operation and source kind, so a failing round number can be
    // reproduced by running the same case again.
    RandomDrawing random(0xB17B17u + unsigned(c.op) + c.ontoItself);
    for (int round = 0; round < kRounds; ++round) {
        QImage target = random.bitmap(random.between(1, 40), random.between(1, 30), QImage::Format_RGB32);
        const QImage separate = random.bitmap(random.between(1, 40), random.between(1, 30),
                                              random.between(0, 1) ? QImage::Format_ARGB32 : QImage::Format_RGB32);
        const QSize sourceSize = c.ontoItself ? target.size() : separate.size();
        const QRect area = random.area(target.size());
        // Near the area itself for self-copies, so that source and target rows overlap.
        const QPoint sourceTopLeft = c.ontoItself
                                         ? area.topLeft() + QPoint(random.between(-3, 3), random.between(-3, 3))
                                         : random.area(sourceSize).topLeft();
        const Brush brush = random.brush();

        // Taken before the canvas draws, since the canvas changes target in place. For a self-copy
        // the model gets expected as both source and target, and so starts from the same pixels.
        QImage expected = target.copy();
        referenceBitBlt(expected, c.ontoItself ? expected : separate, area, sourceTopLeft, c.op, brush);
        BitmapCanvas canvas(target);
        setBrush(canvas, brush);
        canvas.bitBlt(area, c.ontoItself ? target : separate, sourceTopLeft, c.op);
        expectSameWords(target, expected, round);
    }
}

TEST_P(CanvasAgainstReference, StretchBltMatchesThePerPixelModel) {
    const RandomCase& c = GetParam();
    RandomDrawing random(0x57E7C4u + unsigned(c.op) + c.ontoItself);
    for (int round = 0; round < kRounds; ++round) {
        QImage target = random.bitmap(random.between(1, 40), random.between(1, 30), QImage::Format_RGB32);
        const QImage separate = random.bitmap(random.between(1, 20), random.between(1, 15), QImage::Format_ARGB32);
        const QSize sourceSize = c.ontoItself ? target.size() : separate.size();
        const QRect area = random.area(target.size());
        // Chosen independently of the target area, so rounds both enlarge and shrink, and the
        // source area may reach past its bitmap.
        const QRect sourceArea = random.area(sourceSize);
        const Brush brush = random.brush();

        QImage expected = target.copy();
        referenceStretchBlt(expected, c.ontoItself ? expected : separate, area, sourceArea, c.op, brush);
        BitmapCanvas canvas(target);
        setBrush(canvas, brush);
        canvas.stretchBlt(area, c.ontoItself ? target : separate, sourceArea, c.op);
        expectSameWords(target, expected, round);
    }
}

// Each operation runs from a separate bitmap and onto itself. The names become part of the test
// names, so they must be unique and hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Canvas, CanvasAgainstReference,
    ::testing::Values(RandomCase{"SrcCopy", SRCCOPY, false}, RandomCase{"SrcCopyOntoItself", SRCCOPY, true},
                      RandomCase{"MergeCopy", MERGECOPY, false}, RandomCase{"MergeCopyOntoItself", MERGECOPY, true},
                      RandomCase{"NotSrcCopy", NOTSRCCOPY, false}, RandomCase{"NotSrcCopyOntoItself", NOTSRCCOPY, true},
                      RandomCase{"SrcPaint", SRCPAINT, false}, RandomCase{"SrcPaintOntoItself", SRCPAINT, true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace toolkit
