#pragma once
// The dissolve order of the slideshow's wipe and the tile strip made from it.

#include <QImage>

namespace game::test {

// Row y, column x of an 8 x 8 cell: the wipe step that turns the pixel to the new picture.
inline constexpr int kDitherMatrix[8][8] = {
    {4, 14, 7, 10, 2, 12, 5, 10}, {9, 0, 10, 2, 15, 1, 8, 6},  {6, 15, 4, 8, 7, 11, 4, 15},
    {11, 5, 12, 1, 14, 2, 13, 0}, {3, 8, 3, 10, 5, 9, 7, 9},   {14, 2, 13, 7, 8, 1, 11, 6},
    {0, 11, 4, 12, 3, 12, 3, 14}, {13, 6, 9, 0, 15, 5, 13, 1},
};

// 256 x 16, 8 bits per pixel: tile k black (entry 0) where the matrix holds k or less, white (255) elsewhere.
inline QImage DitherStrip()
{
    QImage strip(256, 16, QImage::Format_Indexed8);
    strip.setColorCount(256);
    for (int i = 0; i < 256; ++i)
        strip.setColor(i, qRgb(i, i, i));
    strip.fill(255);
    for (int k = 0; k < 16; ++k)
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                strip.setPixel(8 * k + x, y, kDitherMatrix[y][x] <= k ? 0 : 255);
    return strip;
}

}  // namespace game::test
