#pragma once

#include "indexed_image.h"

#include <array>
#include <filesystem>

using DitherMatrix = std::array<std::array<int, 8>, 8>;

// Reads eight rows of eight levels 0..15, each level standing exactly four times.
DitherMatrix loadDitherMatrix(const std::filesystem::path& path);

// The 256 x 16 strip: tile k at (8k, 0) is black (entry 0) where the matrix is <= k,
// white (entry 255) elsewhere; the rest of the strip is white.
IndexedImage makeDitherStrip(const DitherMatrix& matrix);
