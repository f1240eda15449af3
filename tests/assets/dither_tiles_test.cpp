// The embedded strip of the slideshow's 16 dissolve tiles.
#include "bmp_file.h"
#include "test_files.h"

#include <gtest/gtest.h>

namespace {

// Tile k is black where this entry is k or less.
constexpr int ditherMatrix[8][8] = {
    {4, 14, 7, 10, 2, 12, 5, 10}, {9, 0, 10, 2, 15, 1, 8, 6},  {6, 15, 4, 8, 7, 11, 4, 15},
    {11, 5, 12, 1, 14, 2, 13, 0}, {3, 8, 3, 10, 5, 9, 7, 9},   {14, 2, 13, 7, 8, 1, 11, 6},
    {0, 11, 4, 12, 3, 12, 3, 14}, {13, 6, 9, 0, 15, 5, 13, 1},
};

class DitherTileTest : public testing::TestWithParam<int> {
protected:
    static void SetUpTestSuite() { strip_ = parseBmp(readAll(":/main/dither_tiles.bmp")); }
    static inline std::optional<BmpFile> strip_;
};

TEST_P(DitherTileTest, IsBlackEntryZeroExactlyWhereTheMatrixIsAtMostK) {
    ASSERT_TRUE(strip_);
    const int k = GetParam();
    int black = 0;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            const std::uint8_t entry = strip_->index(8 * k + x, y);
            const bool shouldBeBlack = ditherMatrix[y][x] <= k;
            EXPECT_EQ(entry, shouldBeBlack ? 0 : 255) << "tile " << k << " pixel " << x << "," << y;
            black += entry == 0;
        }
    EXPECT_EQ(black, 4 * (k + 1));
}

INSTANTIATE_TEST_SUITE_P(AllTiles, DitherTileTest, testing::Range(0, 16));

TEST(DitherStrip, EntryZeroIsPureBlackAndEntry255PureWhite) {
    const auto strip = parseBmp(readAll(":/main/dither_tiles.bmp"));
    ASSERT_TRUE(strip);
    EXPECT_EQ(strip->palette[0], (BmpColour{0, 0, 0}));
    EXPECT_EQ(strip->palette[255], (BmpColour{255, 255, 255}));
}

}  // namespace
