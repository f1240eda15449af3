// Bold labels at every size: IPA P Gothic has no bold face, so bold is made from the regular one,
// and it must be made at 64 px and above as below (Qt stops there by itself).
#include <QImage>
#include <QWidget>
#include <gtest/gtest.h>

#include "toolkit/fonts.h"
#include "toolkit/label.h"

namespace {

// The widest run of dark pixels across the stem of an "I" in a label of the game's kind, at
// half its height.
int StemWidth(int pixelHeight, bool bold) {
    QWidget window;
    window.setStyleSheet(QStringLiteral("background: white"));
    toolkit::Label label(&window);
    label.setTextFont(toolkit::pixelFont(toolkit::kPGothicFace, pixelHeight, bold));
    label.setAutoSize(true);
    label.setCaption(QStringLiteral("I"));
    const QImage image = label.grab().toImage().convertToFormat(QImage::Format_RGB32);
    int widest = 0;
    for (int y = image.height() / 3; y < image.height() * 2 / 3; ++y) {
        int run = 0;
        for (int x = 0; x < image.width(); ++x) {
            run = qGray(image.pixel(x, y)) < 128 ? run + 1 : 0;
            widest = std::max(widest, run);
        }
    }
    return widest;
}

class BoldStrokeTest : public ::testing::TestWithParam<int> {};

TEST_P(BoldStrokeTest, BoldStemIsWiderThanTheRegularOne) {
    const int size = GetParam();
    const int regular = StemWidth(size, false);
    ASSERT_GT(regular, 0) << "no stem drawn";
    // A synthetic bold widens a stem by about a twenty-fourth of the size.
    EXPECT_GE(StemWidth(size, true) - regular, size / 48) << "regular stem " << regular << " px";
}

INSTANTIATE_TEST_SUITE_P(Sizes, BoldStrokeTest, ::testing::Values(13, 35, 63, 64, 96),
                         [](const auto& info) { return std::to_string(info.param) + "px"; });

TEST(BoldStroke, TheBoldStemAt64PixelsIsNoThinnerThanAt63) { EXPECT_GE(StemWidth(64, true), StemWidth(63, true)); }

}  // namespace
