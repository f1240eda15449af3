#pragma once
// The text of my.dat: one whole number a line.

#include <cstdint>
#include <initializer_list>
#include <string>

namespace game {

class DataFileReader;

// Reads one value into each target in turn: bytes up to 0x20 are skipped, the next run of at most
// 32 bytes is a 32-bit integer (sign and decimal digits, or "$" and hexadecimal digits), and the
// rest of its line, a longer run's further bytes included, is skipped. When the text ends before a
// value, it and the ones after it become 0. A bad run throws GameDataError naming the reader's
// file; the targets before it keep what they received. Nothing is read beyond the last value's line.
void ParseStoredValues(DataFileReader& text, std::initializer_list<int32_t*> targets);

// Each value in decimal followed by CR LF.
std::string FormatStoredValues(std::initializer_list<int32_t> values);

}  // namespace game
