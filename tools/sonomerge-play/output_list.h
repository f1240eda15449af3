#pragma once
// The audio outputs by the numbers that WaveOutDevice in SONOMERGE.INI takes.

#include <string>

namespace sonomerge::tools {

// One line an output: "N: name, C channel(s)", the default output marked; empty when there
// is no output.
std::string OutputList();

}  // namespace sonomerge::tools
