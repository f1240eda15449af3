#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct BmpColour {
    std::uint8_t red, green, blue;
    friend bool operator==(const BmpColour&, const BmpColour&) = default;
};

// An uncompressed 8-bit Windows bitmap as the game's picture views read it.
struct BmpFile {
    int width = 0;
    int height = 0;
    int bitsPerPixel = 0;
    std::uint32_t compression = 0;
    std::uint32_t coloursUsed = 0;
    std::array<BmpColour, 256> palette{};
    std::vector<std::uint8_t> indices;  // rows top-down

    std::uint8_t index(int x, int y) const { return indices[static_cast<std::size_t>(y) * width + x]; }
    BmpColour colour(int x, int y) const { return palette[index(x, y)]; }
};

// Nothing when the bytes are not an 8-bit, uncompressed, bottom-up bitmap of a sane size.
std::optional<BmpFile> parseBmp(const std::string& bytes);
