/*
 * Checks that a stretched PictureView draws each view pixel from the source pixel that
 * nearestSourceOffset names, with no blending. A numbered picture encodes coordinates as colours,
 * the view is grabbed into an image, and the two are compared pixel by pixel. A second test
 * resizes the view between two grabs to see that the mapping follows the new size.
 */
#include <gtest/gtest.h>

#include "toolkit/nearest_scale.h"
#include "toolkit/picture_view.h"

namespace toolkit {
namespace {

// Red holds x and green holds y, each kept to 8 bits, so rows 256 apart share a colour.
QImage numbered(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) image.setPixel(x, y, qRgb(x, y, 77));
    return image;
}

struct StretchCase {
    const char* name;
    QSize picture, view;
};

// GoogleTest finds this by argument lookup and prints the name instead of raw bytes.
void PrintTo(const StretchCase& c, std::ostream* os) { *os << c.name; }

class StretchedViewTest : public ::testing::TestWithParam<StretchCase> {};

TEST_P(StretchedViewTest, ShowsEveryPixelWithTheCanvasMapping) {
    const StretchCase& c = GetParam();
    const QImage picture = numbered(c.picture.width(), c.picture.height());
    PictureView view;
    view.resize(c.view);
    view.setStretch(true);
    view.setPicture(picture);
    const QImage shown = view.grab().toImage().convertToFormat(QImage::Format_RGB32);

    // An assertion, because a smaller image would make the pixel reads below run outside it.
    ASSERT_EQ(shown.size(), c.view);
    for (int y = 0; y < c.view.height(); ++y)
        for (int x = 0; x < c.view.width(); ++x) {
            const int sx = nearestSourceOffset(x, c.view.width(), c.picture.width());
            const int sy = nearestSourceOffset(y, c.view.height(), c.picture.height());
            ASSERT_EQ(shown.pixel(x, y), picture.pixel(sx, sy)) << x << "," << y;
        }
}

INSTANTIATE_TEST_SUITE_P(PictureView, StretchedViewTest,
                         ::testing::Values(StretchCase{"OneToOne", {240, 320}, {240, 320}},
                                           StretchCase{"ByFour", {60, 80}, {240, 320}},
                                           StretchCase{"UnevenEnlargement", {200, 150}, {413, 300}},
                                           StretchCase{"Reduction", {64, 64}, {21, 13}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PictureView, StretchedViewFollowsItsNewSize) {
    PictureView view;
    view.resize(10, 10);
    view.setStretch(true);
    view.setPicture(numbered(2, 2));
    // Draws once at 10 x 10, so anything kept from that drawing would spoil the 4 x 4 result.
    view.grab();
    view.resize(4, 4);
    const QImage shown = view.grab().toImage().convertToFormat(QImage::Format_RGB32);
    // Two source columns over four view columns: 0 and 1 show column 0, 2 and 3 show column 1.
    // Rows go the same way.
    EXPECT_EQ(shown.pixel(3, 3), qRgb(1, 1, 77));
    EXPECT_EQ(shown.pixel(1, 1), qRgb(0, 0, 77));
}

}  // namespace
}  // namespace toolkit
