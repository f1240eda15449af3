/*
 * Checks how the slideshow dissolves one picture into the next. Timer2Timer() brings in a picture
 * and sets WipeStep to 0; each roll tick then performs one step of the wipe, until WipeStep
 * returns to -1. The wipe tests call the transition directly on two known pictures, and the
 * slideshow tests go through both timer handlers. Roll and wipe share the tick, so a roll that
 * ends also halts a wipe.
 */
#include <QImage>
#include <string>

#include "tests/support/dither_matrix.h"
#include "main_window_fixture.h"

namespace game::test {
namespace {

// Each step turns 4 of the 64 pixels in an 8 x 8 cell, and 64 / 4 = 16.
constexpr int kWipeSteps = 16;

std::string PictureName(int index) { return "pic" + std::to_string(index) + ".bmp"; }

// Every pixel of the view is the picture's top-left 60 x 80 enlarged four times.
::testing::AssertionResult ShowsEnlarged(const QImage& view, const QImage& picture) {
    // The last view pixel, 239,319, maps to picture pixel 59,79, so whatever lies beyond 60 x 80
    // in a larger picture is not looked at.
    for (int y = 0; y < 320; ++y)
        for (int x = 0; x < 240; ++x)
            if (view.pixel(x, y) != picture.pixel(x / 4, y / 4))
                return ::testing::AssertionFailure() << "differs at " << x << "," << y;
    return ::testing::AssertionSuccess();
}

// Serves both the parameterised test and plain ones; the plain ones must not call GetParam().
class WipeTest : public MainWindowFixture, public ::testing::WithParamInterface<int> {
protected:
    WipeTest() {
        createWindow();
        window->cg1->setPicture(oldPicture);
        window->bak_cg->setPicture(newPicture);
        // Zero means a wipe is due to take its first step; the base fixture left -1, no wipe under
        // way.
        WipeStep = 0;
    }
    void wipeStep() { window->WipeTransition(window->cg1, 0, 0, window->bak_cg, 0, 0, 240, 320); }

    const QImage oldPicture = NumberedPicture(240, 320, 1);
    const QImage newPicture = NumberedPicture(240, 320, 2);
};

TEST_P(WipeTest, AfterStepKEveryCellShows4KPlus4NewPixelsInDitherOrder) {
    const int k = GetParam();
    const testing_support::DitherMatrix dither = testing_support::ShippedDitherMatrix();
    for (int step = 0; step <= k; ++step) wipeStep();
    EXPECT_EQ(WipeStep, k == kWipeSteps - 1 ? -1 : k + 1);

    const QImage& view = window->cg1->bitmap();
    for (int cellY = 0; cellY < 320; cellY += 8)
        for (int cellX = 0; cellX < 240; cellX += 8) {
            int shownNew = 0;
            for (int y = cellY; y < cellY + 8; ++y)
                for (int x = cellX; x < cellX + 8; ++x) {
                    // A pixel turns at the step equal to its matrix entry and stays turned. After
                    // k = 0 a cell shows 4 new pixels, after k = 15 all 64.
                    const bool turned = dither[y % 8][x % 8] <= k;
                    const QImage& expected = turned ? newPicture : oldPicture;
                    ASSERT_EQ(view.pixel(x, y), expected.pixel(x, y)) << x << "," << y;
                    shownNew += turned;
                }
            ASSERT_EQ(shownNew, 4 * (k + 1));
        }
}

INSTANTIATE_TEST_SUITE_P(Slideshow, WipeTest, ::testing::Range(0, kWipeSteps));

TEST_F(WipeTest, WipeAtAnotherPlaceTakesTheSourceRectangleThere) {
    window->WipeTransition(window->cg1, 16, 8, window->bak_cg, 40, 24, 80, 56);
    const QImage& view = window->cg1->bitmap();
    // Target 16,8 takes its pixels from source 40,24, an offset of 24,16, so view pixel 17,9 shows
    // source pixel 41,25.
    EXPECT_EQ(view.pixel(17, 9), newPicture.pixel(41, 25)) << "matrix entry 0 turns at step 0";
    EXPECT_EQ(view.pixel(16, 8), oldPicture.pixel(16, 8));
    EXPECT_EQ(view.pixel(15, 9), oldPicture.pixel(15, 9)) << "outside the target area";
}

TEST_F(WipeTest, RollEndingMidWipeLeavesThePictureHalfDissolved) {
    WriteRollFile({"end"});
    // The roll file is read when a window is created, so the new "end" needs a new window. That
    // one starts without the two pictures and the armed wipe, which are set again below.
    window.reset();
    createWindow();
    window->cg1->setPicture(oldPicture);
    window->bak_cg->setPicture(newPicture);
    WipeStep = 0;

    // The first tick draws "end" and takes wipe step 0, leaving WipeStep at 1. The second stops
    // the roll before another wipe step, so the later ticks change nothing.
    tickRoll(2);  // one wipe step, then the end test
    const QImage half = window->cg1->bitmap().copy();
    tickRoll(20);
    EXPECT_EQ(WipeStep, 1);
    EXPECT_EQ(window->cg1->bitmap(), half);
    EXPECT_EQ(half.pixel(1, 1), newPicture.pixel(1, 1));
    EXPECT_EQ(half.pixel(0, 0), oldPicture.pixel(0, 0));
}

class SlideshowTest : public MainWindowFixture {
protected:
    // Each picture gets a number of its own, 10 to 19, so that showing the wrong one is noticed.
    // The files are in place before a test creates its window.
    SlideshowTest() {
        for (int i = 0; i < 10; ++i) {
            pictures.push_back(NumberedPicture(60, 80, 10 + i));
            WritePicture(PictureName(i), pictures.back());
        }
    }
    // One slideshow tick and the whole wipe after it.
    void nextPicture() {
        window->Timer2Timer();
        tickRoll(kWipeSteps);
    }
    const QImage& view() const { return window->cg1->bitmap(); }

    std::vector<QImage> pictures;
};

TEST_F(SlideshowTest, ShowsTheTenPicturesInTurnAndKeepsTheLast) {
    createWindow();
    for (int i = 0; i < 10; ++i) {
        window->Timer2Timer();
        EXPECT_EQ(WipeStep, 0);
        tickRoll(kWipeSteps - 1);
        // After 15 of the 16 steps, 4 pixels in every cell still belong to the previous picture.
        EXPECT_FALSE(ShowsEnlarged(view(), pictures[i])) << "not before the last step";
        tickRoll();
        EXPECT_TRUE(ShowsEnlarged(view(), pictures[i])) << "picture " << i;
        EXPECT_EQ(WipeStep, -1);
    }
    EXPECT_EQ(PictureIndex, 10);

    // An eleventh slideshow tick starts no wipe, so the 16 roll ticks after it leave the last
    // picture alone.
    nextPicture();
    EXPECT_EQ(WipeStep, -1) << "no eleventh picture";
    EXPECT_EQ(PictureIndex, 10);
    EXPECT_TRUE(ShowsEnlarged(view(), pictures[9]));
}

TEST_F(SlideshowTest, MissingPictureWipesThePreviousOneIntoItself) {
    RemovePicture(PictureName(3));
    createWindow();
    for (int i = 0; i < 3; ++i) nextPicture();
    // The tick for the missing file still runs a wipe and moves PictureIndex on from 3 to 4. The
    // view keeps picture 2, and the next tick goes on with picture 4 instead of trying 3 again.
    nextPicture();
    EXPECT_TRUE(ShowsEnlarged(view(), pictures[2]));
    EXPECT_EQ(PictureIndex, 4);
    nextPicture();
    EXPECT_TRUE(ShowsEnlarged(view(), pictures[4]));
}

TEST_F(SlideshowTest, OnlyTheTopLeftOfALargerPictureIsShown) {
    const QImage large = NumberedPicture(100, 130, 7);
    WritePicture(PictureName(0), large);
    createWindow();
    nextPicture();
    EXPECT_TRUE(ShowsEnlarged(view(), large));
}

}  // namespace
}  // namespace game::test
