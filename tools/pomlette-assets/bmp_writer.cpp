/*
 * Builds the whole bitmap in one string: file header, info header, palette, then pixel rows. The
 * sizes are worked out first because the headers state them before any pixel is written.
 */
#include "bmp_writer.h"

#include "little_endian.h"

std::string encodeBmp(const IndexedImage& image) {
    constexpr std::uint32_t headerBytes = 14 + 40 + 256 * 4;
    // Rows are padded to a multiple of 4 bytes: width 13 gives (13 + 3) & ~3 = 16.
    const std::uint32_t stride = (static_cast<std::uint32_t>(image.width) + 3) & ~3u;
    const std::uint32_t pixelBytes = stride * static_cast<std::uint32_t>(image.height);

    std::string out;
    out += "BM";
    putU32(out, headerBytes + pixelBytes);
    putU32(out, 0);
    putU32(out, headerBytes);

    putU32(out, 40);
    putU32(out, static_cast<std::uint32_t>(image.width));
    putU32(out, static_cast<std::uint32_t>(image.height));  // positive: rows stored bottom-up
    putU16(out, 1);
    putU16(out, 8);
    putU32(out, 0);  // BI_RGB
    putU32(out, pixelBytes);
    putU32(out, 3780);  // 96 dpi in pixels per metre
    putU32(out, 3780);
    putU32(out, 256);
    putU32(out, 0);

    for (const Rgb& colour : image.palette) {
        out += static_cast<char>(colour.blue);
        out += static_cast<char>(colour.green);
        out += static_cast<char>(colour.red);
        // Each palette entry takes four bytes, the last one reserved.
        out += '\0';
    }
    for (int y = image.height - 1; y >= 0; --y) {
        for (int x = 0; x < image.width; ++x) out += static_cast<char>(image.at(x, y));
        out.append(stride - static_cast<std::uint32_t>(image.width), '\0');
    }
    return out;
}
