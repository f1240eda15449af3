// The window icon in the desktop's sizes: scaled pixel by pixel from the 32 x 32 pixel art.
#include <QImage>
#include <QSet>
#include <gtest/gtest.h>

namespace {

// Loaded on the first call and kept for the rest of the run. desktopIcon converts to the same
// format, so pixels of both pictures compare directly, alpha included.
const QImage& windowIcon() {
    static const QImage icon = QImage(":/main/icon.png").convertToFormat(QImage::Format_ARGB32);
    return icon;
}

QImage desktopIcon(int size) {
    // One arg() call fills both places marked %1, so size 48 looks in the folder 48x48.
    const QString path = QStringLiteral(POMLETTE_ICON_DIR "/%1x%1/apps/" POMLETTE_APP_ID ".png").arg(size);
    return QImage(path).convertToFormat(QImage::Format_ARGB32);
}

// A QRgb includes alpha, so the same red, green and blue with another opacity counts as a
// different colour.
QSet<QRgb> coloursOf(const QImage& image) {
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) colours.insert(image.pixel(x, y));
    return colours;
}

class DesktopIconTest : public testing::TestWithParam<int> {};

TEST_P(DesktopIconTest, IsSquareSeeThroughAtTheCornerAndBlendsNoColours) {
    const QImage icon = desktopIcon(GetParam());
    ASSERT_EQ(windowIcon().size(), QSize(32, 32));
    ASSERT_EQ(icon.size(), QSize(GetParam(), GetParam()));
    // Row height - 1 is the lowest one, so this samples the bottom-left corner.
    EXPECT_EQ(qAlpha(icon.pixel(0, icon.height() - 1)), 0);
    // Any smoothing would mix neighbours into colours the pixel art does not have.
    EXPECT_TRUE(windowIcon().size() == icon.size() || coloursOf(windowIcon()).contains(coloursOf(icon)));
}

INSTANTIATE_TEST_SUITE_P(Sizes, DesktopIconTest, testing::Values(16, 32, 48, 64, 128, 256));

// Takes only whole multiples of 32. At 16 or 48 the source pixels cannot all become squares of one
// size, so those sizes get only the colour check above.
class WholeScaleIconTest : public testing::TestWithParam<int> {};

TEST_P(WholeScaleIconTest, MakesEveryPixelASquareOfItsColour) {
    const QImage icon = desktopIcon(GetParam());
    ASSERT_EQ(icon.width(), GetParam());
    // At size 128 the scale is 4, so columns 4 to 7 of the icon must all repeat source column 1.
    const int scale = GetParam() / windowIcon().width();
    for (int y = 0; y < icon.height(); ++y)
        for (int x = 0; x < icon.width(); ++x)
            ASSERT_EQ(icon.pixel(x, y), windowIcon().pixel(x / scale, y / scale)) << "at " << x << ", " << y;
}

INSTANTIATE_TEST_SUITE_P(Sizes, WholeScaleIconTest, testing::Values(32, 64, 128, 256));

}  // namespace
