#pragma once
// The dissolve order of the slideshow's wipe.

namespace game::test {

// Row y, column x of an 8 x 8 cell: the wipe step that turns the pixel to the new picture.
inline constexpr int kDitherMatrix[8][8] = {
    {4, 14, 7, 10, 2, 12, 5, 10}, {9, 0, 10, 2, 15, 1, 8, 6},  {6, 15, 4, 8, 7, 11, 4, 15},
    {11, 5, 12, 1, 14, 2, 13, 0}, {3, 8, 3, 10, 5, 9, 7, 9},   {14, 2, 13, 7, 8, 1, 11, 6},
    {0, 11, 4, 12, 3, 12, 3, 14}, {13, 6, 9, 0, 15, 5, 13, 1},
};

}  // namespace game::test
