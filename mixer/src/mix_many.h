#pragma once
// Mixing more sources than the kernels take at once, by the kernels' own rules: the sum of every
// source's term, rounded and clamped once. Each group of up to eight sources adds its terms,
// unclamped, into wide sums a stretch of samples at a time; only the last group's sums are
// rounded and clamped, so a sum that passes full scale and comes back is as the plain rule has it.

#include <cstddef>
#include <cstdint>

#include "gain.h"
#include "mix_kernel.h"

namespace sonomerge {

// What the kernels take at once.
constexpr int MixKernelSources = 8;

// count is 1..256 (any count gives the rule's bytes; past eight the kernels cannot take them).
// Without gains (null) every source is at unity: the bytes of MixSamples' rule; with them those of
// MixWithGains'. Samples alternate left and right from the target's first, a left one. set must be
// one the CPU runs; the target must not overlap a source.
void MixManySourcesWith(MixInstructions set, uint8_t* target, const uint8_t* const* sources, const StereoGain* gains,
                        int count, size_t n);
void MixManySources(uint8_t* target, const uint8_t* const* sources, const StereoGain* gains, int count, size_t n);
// Signed 16-bit samples, each source's pointer on a whole sample; n counts samples.
void MixManySources16With(MixInstructions set, int16_t* target, const uint8_t* const* sources, const StereoGain* gains,
                          int count, size_t n);
void MixManySources16(int16_t* target, const uint8_t* const* sources, const StereoGain* gains, int count, size_t n);

}  // namespace sonomerge
