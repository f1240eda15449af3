#pragma once
// The byte mixer: 128 + the sum of every source's distance from silence, clamped once.

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace sonomerge {

// The instruction sets the several-source mixer is built for, narrowest first. The widest one
// the CPU runs is taken at the first mix; each gives the very same bytes. Avx512Gfni is
// AVX-512BW with GFNI's affine byte transforms besides.
enum class MixInstructions { Sse2, Avx2, Avx512bw, Avx512Gfni };
constexpr MixInstructions AllMixInstructions[] = {MixInstructions::Sse2, MixInstructions::Avx2,
                                                  MixInstructions::Avx512bw, MixInstructions::Avx512Gfni};

const char* NameOf(MixInstructions set);
bool CpuRuns(MixInstructions set);
MixInstructions WidestMixInstructions();

// count is 2..8; set must be one the CPU runs. The target must not overlap a source.
void MixSeveralSourcesWith(MixInstructions set, uint8_t* target, const uint8_t* const* sources, int count, size_t n);
// count is 2..8; with the widest set.
void MixSeveralSources(uint8_t* target, const uint8_t* const* sources, int count, size_t n);

// count is 1..8. A single sounding play, the common case, is copied unchanged: inline, so that
// the copy costs what a memcpy costs.
inline void MixSamples(uint8_t* target, const uint8_t* const* sources, int count, size_t n) {
    if (count == 1)
        std::memcpy(target, sources[0], n);
    else
        MixSeveralSources(target, sources, count, n);
}

}  // namespace sonomerge
