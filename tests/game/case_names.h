#pragma once
// Test tables print their case names instead of raw bytes.

#include <ostream>

namespace game::test {

template <class Case>
requires requires(const Case& c) { c.name; }
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

}  // namespace game::test
