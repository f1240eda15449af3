#pragma once
// The lines of roll.dat: bytes as read, decoded only where they are drawn.

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace game {

class DataFileReader;

inline constexpr std::size_t RollLineCount = 513;
using RollTable = std::array<std::string, RollLineCount>;

// A CR ends a line and takes an LF right after it along; a lone LF stays in the line's text.
// Only the first RollLineCount lines are read; the entries after a short text stay empty.
RollTable ParseRollLines(DataFileReader& text);

// The line that ends the roll: exactly "end", byte for byte.
bool IsRollEndMarker(std::string_view line);

}  // namespace game
