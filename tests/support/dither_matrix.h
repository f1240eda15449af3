#pragma once
// The slideshow's dissolve order as the tree keeps it, in assets/dither_matrix.txt: what the
// tests of the dissolve tiles and of the wipe compare with.

#include <array>

namespace testing_support {

// Row y, column x of an 8 x 8 cell: the wipe step that turns the pixel to the new picture.
using DitherMatrix = std::array<std::array<int, 8>, 8>;

// Read from the source tree's assets/dither_matrix.txt; throws when it is not eight rows of
// eight numbers.
DitherMatrix ShippedDitherMatrix();

}  // namespace testing_support
