#pragma once
// The game finds dat/ and cg/ beside its program file, so a test program runs itself again from
// a copy in a fresh temporary folder: the folders beside it then belong to that run alone.

#include <optional>

namespace game::test {

// In the original: runs the copy with the same arguments, removes its folder afterwards and
// returns the copy's exit status. In the copy: returns nothing.
std::optional<int> RunFromFreshCopy(int argc, char** argv);

}  // namespace game::test
