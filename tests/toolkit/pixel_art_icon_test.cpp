// Glyph icons on high-DPI screens: every size is made pixel by pixel from the art.
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include "toolkit/pixel_art_icon.h"

namespace {

// A 4 x 2 picture whose neighbours all differ, so any blending shows.
QImage checkerArt() {
    QImage art(4, 2, QImage::Format_ARGB32);
    const QRgb colours[] = {qRgb(255, 0, 0), qRgb(0, 0, 255), qRgb(0, 255, 0), qRgba(0, 0, 0, 0)};
    // Row 0 is red, blue, green, transparent. Row 1 starts two further on: green, transparent,
    // red, blue. Pixels above each other therefore differ too.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) art.setPixel(x, y, colours[(x + 2 * y) % 4]);
    return art;
}

// Whole-number division maps a block back to its source: at scale 3, columns 0 to 2 read art
// column 0 and columns 3 to 5 read column 1.
void expectBlocksOf(const QImage& drawn, const QImage& art, int scale) {
    ASSERT_EQ(drawn.size(), art.size() * scale);
    for (int y = 0; y < drawn.height(); ++y)
        for (int x = 0; x < drawn.width(); ++x)
            ASSERT_EQ(drawn.pixel(x, y), art.pixel(x / scale, y / scale)) << "at " << x << ", " << y;
}

class PixelArtIconTest : public testing::TestWithParam<int> {};

TEST_P(PixelArtIconTest, PixmapOfAnyWholeScaleRepeatsEachPixel) {
    const QImage art = checkerArt();
    const QPixmap pixmap = toolkit::pixelArtIcon(art).pixmap(art.size() * GetParam());
    expectBlocksOf(pixmap.toImage().convertToFormat(QImage::Format_ARGB32), art, GetParam());
}

TEST_P(PixelArtIconTest, PaintedOnAScaledSurfaceRepeatsEachPixel) {
    const QImage art = checkerArt();
    QImage surface(art.size() * GetParam(), QImage::Format_ARGB32);
    surface.fill(Qt::transparent);
    // The painter now works in logical units: at ratio 3 the 12 x 6 surface is addressed as 4 x 2,
    // so the icon is painted into a rectangle of the art's own size.
    surface.setDevicePixelRatio(GetParam());
    QPainter painter(&surface);
    toolkit::pixelArtIcon(art).paint(&painter, QRect(QPoint(0, 0), art.size()));
    // Painting has to end before the surface is changed and read.
    painter.end();
    surface.setDevicePixelRatio(1);
    expectBlocksOf(surface, art, GetParam());
}

INSTANTIATE_TEST_SUITE_P(Scales, PixelArtIconTest, testing::Values(1, 2, 3));

}  // namespace
