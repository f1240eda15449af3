/*
 * Turns the raw bytes of a bitmap into a BmpFile, or into nothing when a check fails. Header
 * fields are read at fixed offsets first, then the palette, then the pixel rows, and each stage
 * relies on the limits checked before it. Reads through u16At and u32At throw std::out_of_range
 * past the end, which leads to the same empty result as a failed check.
 */
#include "bmp_file.h"

#include "test_files.h"

#include <stdexcept>

std::optional<BmpFile> parseBmp(const std::string& bytes) {
    try {
        if (bytes.size() < 54 || bytes.compare(0, 2, "BM") != 0 || u32At(bytes, 14) != 40) return std::nullopt;
        BmpFile bmp;
        bmp.width = static_cast<int>(u32At(bytes, 18));
        bmp.height = static_cast<int>(u32At(bytes, 22));
        bmp.bitsPerPixel = u16At(bytes, 28);
        bmp.compression = u32At(bytes, 30);
        bmp.coloursUsed = u32At(bytes, 46);
        if (bmp.bitsPerPixel != 8 || bmp.compression != 0 || bmp.width <= 0 || bmp.height <= 0 || bmp.width > 4096 ||
            bmp.height > 4096)
            return std::nullopt;
        // A count of zero in the header means the full 256 colours. With a smaller count the
        // remaining palette entries stay black.
        const std::size_t paletteEntries = bmp.coloursUsed ? bmp.coloursUsed : 256;
        if (paletteEntries > 256) return std::nullopt;
        for (std::size_t i = 0; i < paletteEntries; ++i) {
            const std::size_t at = 54 + 4 * i;
            if (at + 4 > bytes.size()) return std::nullopt;
            // The file stores each entry as blue, green, red and a fourth byte that is ignored
            // here.
            bmp.palette[i] = {static_cast<std::uint8_t>(bytes[at + 2]), static_cast<std::uint8_t>(bytes[at + 1]),
                              static_cast<std::uint8_t>(bytes[at])};
        }
        const std::size_t pixelsAt = u32At(bytes, 10);
        // Stored rows are padded to a multiple of four bytes: a width of 78 gives a stride of 80.
        const std::size_t stride = (static_cast<std::size_t>(bmp.width) + 3) & ~std::size_t{3};
        if (pixelsAt + stride * bmp.height > bytes.size()) return std::nullopt;
        bmp.indices.resize(static_cast<std::size_t>(bmp.width) * bmp.height);
        // The file holds the bottom row first, so row y comes from stored row height - 1 - y. The
        // padding is left out of indices.
        for (int y = 0; y < bmp.height; ++y)
            for (int x = 0; x < bmp.width; ++x)
                bmp.indices[static_cast<std::size_t>(y) * bmp.width + x] =
                    static_cast<std::uint8_t>(bytes[pixelsAt + stride * (bmp.height - 1 - y) + x]);
        return bmp;
    } catch (const std::out_of_range&) {
        return std::nullopt;
    }
}
