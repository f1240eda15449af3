#pragma once
// The byte mixer: 128 + the sum of every source's distance from silence, clamped once.

#include <cstddef>
#include <cstdint>

namespace sonomerge {

// count is 1..8; a single source is copied unchanged.
void MixSamples(uint8_t* target, const uint8_t* const* sources, int count, size_t n);

}  // namespace sonomerge
