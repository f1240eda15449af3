#pragma once
// The 16-bit mixer: the sum of every source's signed sample, clamped once to −32,768..32,767.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "mix_kernel.h"

namespace sonomerge {

// count is 2..8; set must be one the CPU runs. n counts samples. The target must not overlap a
// source.
void MixSeveralSources16With(MixInstructions set, int16_t* target, const int16_t* const* sources, int count, size_t n);
// count is 2..8; with the widest set the CPU runs.
void MixSeveralSources16(int16_t* target, const int16_t* const* sources, int count, size_t n);

// count is 1..8. A single sounding play is copied unchanged.
inline void MixSamples16(int16_t* target, const int16_t* const* sources, int count, size_t n) {
    if (count == 1)
        std::memcpy(target, sources[0], n * sizeof(int16_t));
    else
        MixSeveralSources16(target, sources, count, n);
}

}  // namespace sonomerge
