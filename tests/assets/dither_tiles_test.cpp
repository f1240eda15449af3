// The embedded strip of the slideshow's 16 dissolve tiles.
#include "bmp_file.h"
#include "tests/support/dither_matrix.h"
#include "test_files.h"

#include <gtest/gtest.h>

namespace {

// The strip and the matrix are static and loaded once for the suite, so the 16 cases share them.
class DitherTileTest : public testing::TestWithParam<int> {
protected:
    static void SetUpTestSuite() {
        strip_ = parseBmp(readAll(":/main/dither_tiles.bmp"));
        ditherMatrix_ = testing_support::ShippedDitherMatrix();
    }
    static inline std::optional<BmpFile> strip_;
    // Tile k is black where the matrix's entry is k or less.
    static inline testing_support::DitherMatrix ditherMatrix_;
};

TEST_P(DitherTileTest, IsBlackEntryZeroExactlyWhereTheMatrixIsAtMostK) {
    // Stops the case before an empty strip_ is dereferenced.
    ASSERT_TRUE(strip_);
    const int k = GetParam();
    int black = 0;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            // Tile k starts at column 8 * k: tile 3 covers columns 24 to 31.
            const std::uint8_t entry = strip_->index(8 * k + x, y);
            const bool shouldBeBlack = ditherMatrix_[y][x] <= k;
            EXPECT_EQ(entry, shouldBeBlack ? 0 : 255) << "tile " << k << " pixel " << x << "," << y;
            black += entry == 0;
        }
    // Each step of k adds four black pixels, from 4 at k = 0 to all 64 at k = 15. This holds when
    // the values 0 to 15 each fill four cells of the matrix.
    EXPECT_EQ(black, 4 * (k + 1));
}

INSTANTIATE_TEST_SUITE_P(AllTiles, DitherTileTest, testing::Range(0, 16));

TEST(DitherStrip, EntryZeroIsPureBlackAndEntry255PureWhite) {
    // This test is outside the DitherTileTest fixture, so it parses the strip itself.
    const auto strip = parseBmp(readAll(":/main/dither_tiles.bmp"));
    ASSERT_TRUE(strip);
    // The tile test compares only palette indices; this ties indices 0 and 255 to real colours.
    EXPECT_EQ(strip->palette[0], (BmpColour{0, 0, 0}));
    EXPECT_EQ(strip->palette[255], (BmpColour{255, 255, 255}));
}

}  // namespace
