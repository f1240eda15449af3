#pragma once

#include "indexed_image.h"

#include <filesystem>
#include <vector>

// A picture drawn from a character grid, in full colour, with its colours in legend order.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<Rgb> pixels;
    std::vector<Rgb> colours;

    const Rgb& at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

// Reads a picture source: "size W H", optional "canvas W H c" and "base FILE X Y",
// then "legend" (one "c RRGGBB" or "c keep" per line) and "grid [X Y]" with the rows.
Picture loadPicture(const std::filesystem::path& path);

// The picture with palette entries in the order of its colours; throws past 256 colours.
IndexedImage toIndexed(const Picture& picture);
