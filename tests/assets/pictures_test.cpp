// The pictures the game loads: files in cg/ and pictures embedded in the program.
#include "bmp_file.h"
#include "test_files.h"

#include <QImage>
#include <gtest/gtest.h>

#include <cctype>
#include <optional>

namespace {

constexpr BmpColour white{255, 255, 255};
constexpr BmpColour magenta{255, 0, 255};
constexpr BmpColour skyBlue{97, 162, 213};

struct PictureCase {
    std::string name;  // a resource path, or a path under the build's program folder
    int width;
    int height;
    // With std::nullopt the corner colour is not checked.
    std::optional<BmpColour> bottomLeft;  // the colour the game draws see-through
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const PictureCase& picture, std::ostream* out) { *out << picture.name; }

// A name that starts with ":/" is a Qt resource and stays as it is; any other is taken relative to
// the program folder.
std::string locate(const std::string& name) { return name.starts_with(":/") ? name : (binDir() / name).string(); }

class PictureTest : public testing::TestWithParam<PictureCase> {};

TEST_P(PictureTest, IsAnEightBitBitmapOfItsSizeWithItsTransparentColour) {
    const PictureCase& expected = GetParam();
    const std::string bytes = readAll(locate(expected.name));
    // readAll returns an empty string for a missing file, so this tells a missing picture from one
    // in the wrong format.
    ASSERT_FALSE(bytes.empty()) << expected.name << " is missing";
    const auto bmp = parseBmp(bytes);
    ASSERT_TRUE(bmp) << expected.name << " is not an uncompressed 8-bit bitmap";
    EXPECT_EQ(bmp->width, expected.width);
    EXPECT_EQ(bmp->height, expected.height);
    // parseBmp accepts a header count of 0 and keeps it as 0, so this demands that the header
    // itself says 256.
    EXPECT_EQ(bmp->coloursUsed, 256u) << "a full 256-colour palette";
    if (expected.bottomLeft) {
        // BmpFile rows run top-down, which makes height - 1 the bottom row.
        EXPECT_EQ(bmp->colour(0, bmp->height - 1), *expected.bottomLeft);
    }
    // Qt must read it too: the game's picture views load through it.
    EXPECT_FALSE(QImage::fromData(QByteArray::fromStdString(bytes), "BMP").isNull());
}

std::string caseName(const testing::TestParamInfo<PictureCase>& info) {
    std::string name;
    // Test names take only letters, digits and underscores, so ":/story/cat.bmp" becomes
    // "__story_cat_bmp". The cast matters because std::isalnum is undefined for negative values.
    for (char c : info.param.name) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(
    Story, PictureTest,
    testing::Values(PictureCase{":/story/backdrop.bmp", 150, 100, white},
                    PictureCase{":/story/portrait.bmp", 80, 100, magenta},
                    PictureCase{":/story/quit.bmp", 78, 23, white}, PictureCase{":/story/cat.bmp", 20, 20, white},
                    PictureCase{":/story/flower.bmp", 20, 20, skyBlue}, PictureCase{":/story/rupin.bmp", 24, 24, white},
                    PictureCase{":/story/coin1.bmp", 20, 20, white}, PictureCase{":/story/coin10.bmp", 20, 20, white},
                    PictureCase{":/story/demon_king.bmp", 20, 20, white},
                    PictureCase{":/story/cloaked_figure.bmp", 64, 64, magenta}),
    caseName);

// Other tests lean on these sizes. The 50 columns of the wink cover columns 50 to 99 of the night
// scene, and the 16 dissolve tiles of 8 columns each take up the left 128 columns of the strip.
INSTANTIATE_TEST_SUITE_P(EpilogueAndMain, PictureTest,
                         testing::Values(PictureCase{":/epilogue/night_scene.bmp", 200, 150, std::nullopt},
                                         PictureCase{":/epilogue/wink.bmp", 50, 100, std::nullopt},
                                         PictureCase{":/main/start.bmp", 24, 24, white},
                                         PictureCase{":/main/secret_start.bmp", 16, 16, white},
                                         PictureCase{":/main/credits.bmp", 16, 16, white},
                                         PictureCase{":/main/finish.bmp", 24, 24, white},
                                         PictureCase{":/main/dither_tiles.bmp", 256, 16, white}),
                         caseName);

// The scenes pic0 to pic9 are compared with each other below; at 240 x 320 the 60 x 80 corner used
// there lies well inside each.
INSTANTIATE_TEST_SUITE_P(Slideshow, PictureTest,
                         testing::Values(PictureCase{"cg/pic_bak.bmp", 240, 320, std::nullopt},
                                         PictureCase{"cg/pic0.bmp", 240, 320, std::nullopt},
                                         PictureCase{"cg/pic1.bmp", 240, 320, std::nullopt},
                                         PictureCase{"cg/pic2.bmp", 240, 320, std::nullopt},
                                         PictureCase{"cg/pic3.bmp", 240, 320, std::nullopt},
                                         PictureCase{"cg/pic4.bmp", 240, 320, std::nullopt},
                                         PictureCase{"cg/pic5.bmp", 240, 320, std::nullopt},
                                         PictureCase{"cg/pic6.bmp", 240, 320, std::nullopt},
                                         PictureCase{"cg/pic7.bmp", 240, 320, std::nullopt},
                                         PictureCase{"cg/pic8.bmp", 240, 320, std::nullopt},
                                         PictureCase{"cg/pic9.bmp", 240, 320, std::nullopt}),
                         caseName);

// Compares the top-left 60 x 80 pixels of each scene with those of every earlier one, 45 pairs in
// all. Two scenes that agree in that corner count as repeats even if they differ elsewhere.
TEST(SlideshowScenes, AreTenDifferentPictures) {
    std::vector<std::string> corners;
    for (int i = 0; i < 10; ++i) {
        const auto bmp = parseBmp(readAll((binDir() / ("cg/pic" + std::to_string(i) + ".bmp")).string()));
        ASSERT_TRUE(bmp);
        std::string corner;
        for (int y = 0; y < 80; ++y)
            for (int x = 0; x < 60; ++x) {
                // Takes the colour rather than the index, because two files may hold the same
                // picture with their palettes in a different order.
                const BmpColour c = bmp->colour(x, y);
                // Three characters per pixel make 14400 for a corner, so comparing two strings
                // compares every pixel.
                corner += {static_cast<char>(c.red), static_cast<char>(c.green), static_cast<char>(c.blue)};
            }
        for (const std::string& earlier : corners)
            EXPECT_NE(corner, earlier) << "pic" << i << " repeats an earlier scene";
        // Added only after the comparisons, or the scene would be found equal to itself.
        corners.push_back(corner);
    }
}

// Column x of the overlay lies on column 50 + x of the scene, and the rows line up, so a pixel
// outside the wink must have the same colour in both.
TEST(WinkOverlay, RepeatsTheNightSceneFromColumn50Row0ButForTheEye) {
    const auto scene = parseBmp(readAll(":/epilogue/night_scene.bmp"));
    const auto wink = parseBmp(readAll(":/epilogue/wink.bmp"));
    ASSERT_TRUE(scene && wink);
    // Counts the overlay pixels that differ from the scene. For an overlay of 50 x 100 the upper
    // limit below is 5000 / 20 = 250.
    int differing = 0;
    for (int y = 0; y < wink->height; ++y)
        for (int x = 0; x < wink->width; ++x) differing += wink->colour(x, y) != scene->colour(50 + x, y);
    EXPECT_GT(differing, 0) << "the overlay must show the cat winking";
    // A shifted overlay would differ nearly everywhere; the wink touches only the face.
    EXPECT_LT(differing, wink->width * wink->height / 20);
}

TEST(WindowIcon, IsAPictureWithSeeThroughCorners) {
    const QImage icon(":/main/icon.png");
    ASSERT_FALSE(icon.isNull());
    EXPECT_GE(icon.width(), 16);
    EXPECT_EQ(icon.width(), icon.height());
    // Samples the bottom-left corner, the same one the bitmaps use for their see-through colour.
    EXPECT_EQ(qAlpha(icon.pixel(0, icon.height() - 1)), 0);
    // A fully opaque centre rules out a picture that is see-through all over.
    EXPECT_EQ(qAlpha(icon.pixel(icon.width() / 2, icon.height() / 2)), 255);
}

}  // namespace
