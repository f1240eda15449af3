#pragma once
// The byte mixer: 128 + the sum of every source's distance from silence, clamped once.

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace sonomerge {

// count is 2..8.
void MixSeveralSources(uint8_t* target, const uint8_t* const* sources, int count, size_t n);

// count is 1..8. A single sounding play, the common case, is copied unchanged: inline, so that
// the copy costs what a memcpy costs.
inline void MixSamples(uint8_t* target, const uint8_t* const* sources, int count, size_t n) {
    if (count == 1) std::memcpy(target, sources[0], n);
    else MixSeveralSources(target, sources, count, n);
}

}  // namespace sonomerge
