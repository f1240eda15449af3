/*
 * Reads a threshold matrix from text and draws from it a strip of ever darker tiles.
 * loadDitherMatrix checks the shape, range and counts before it returns, and makeDitherStrip
 * relies on the counts for even steps of darkness, without checking them again.
 */
#include "dither_strip.h"

#include "source_text.h"

#include <algorithm>

DitherMatrix loadDitherMatrix(const std::filesystem::path& path) {
    const SourceText source(path);
    DitherMatrix matrix{};
    std::array<int, 16> counts{};
    int row = 0;
    for (const SourceLine& line : source.lines()) {
        if (isCommentOrBlank(line.text)) continue;
        // Tested before the row is stored, since index 8 would lie outside the matrix.
        if (row == 8) source.fail(line, "the matrix has more than eight rows");
        const auto words = splitWords(line.text);
        if (words.size() != 8) source.fail(line, "a row needs eight levels");
        for (int x = 0; x < 8; ++x) {
            int level = -1;
            try {
                level = parseInteger(words[static_cast<std::size_t>(x)]);
            } catch (const std::invalid_argument& error) {
                source.fail(line, error.what());
            }
            // Has to precede the count below, where the level serves as an index.
            if (level < 0 || level > 15) source.fail(line, "levels run from 0 to 15");
            matrix[static_cast<std::size_t>(row)][static_cast<std::size_t>(x)] = level;
            ++counts[static_cast<std::size_t>(level)];
        }
        ++row;
    }
    if (row != 8) source.fail("the matrix needs eight rows");
    for (int level = 0; level < 16; ++level)
        if (counts[static_cast<std::size_t>(level)] != 4)
            source.fail("level " + std::to_string(level) + " stands " +
                        std::to_string(counts[static_cast<std::size_t>(level)]) + " times, not four");
    return matrix;
}

IndexedImage makeDitherStrip(const DitherMatrix& matrix) {
    constexpr std::uint8_t black = 0, white = 255;
    IndexedImage strip(256, 16);
    for (int entry = 0; entry < 256; ++entry) {
        const auto grey = static_cast<std::uint8_t>(entry);
        strip.palette[static_cast<std::size_t>(entry)] = {grey, grey, grey};
    }
    std::fill(strip.pixels.begin(), strip.pixels.end(), white);
    // With each level standing four times, tile k has 4 * (k + 1) black pixels: 4 in tile 0, 32 in
    // tile 7 and all 64 in tile 15.
    for (int tile = 0; tile < 16; ++tile)
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                if (matrix[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] <= tile)
                    strip.at(8 * tile + x, y) = black;
    return strip;
}
