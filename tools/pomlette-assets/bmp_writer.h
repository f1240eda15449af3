#pragma once

#include "indexed_image.h"

#include <string>

// The bytes of an uncompressed 8-bit Windows bitmap with a 256-entry palette.
std::string encodeBmp(const IndexedImage& image);
