#pragma once
// The mixers for plays with a volume or a pan: each source's samples multiplied by its gain
// before the sum, clamped once. Samples alternate left and right from the target's first one,
// which is a left one (in mono both gains of a source are the same). count is 1..8; the target
// must not overlap a source; set must be one the CPU runs.

#include <cstddef>
#include <cstdint>

#include "gain.h"
#include "mix_kernel.h"

namespace sonomerge {

// The rules' fixed points, which the ramp mixers share: byte terms count 16ths of a step, and a
// byte sum starts at silence and the half step that rounds it; a word sum at the half step.
inline constexpr int GainTermBits = 4;
inline constexpr int GainByteSumStart = 128 << GainTermBits | 1 << (GainTermBits - 1);
inline constexpr int32_t GainWordSumStart = 1 << (GainBits - 1);

// Unsigned 8-bit samples: 128 + Σ g (s − 128), clamped to 0..255. Each source adds, in 16ths of
// a step, its sample and the silence it is measured from, each scaled and rounded down, so that
// silence adds nothing; the sum is rounded to the nearest step, halves up:
//   clamp(128 + ((Σ (⌊s G / 256⌋ − ⌊G / 2⌋) + 8) >> 4)), the gain g being G / 4096.
// A unity term is exact, so that unity gains give the bytes of MixSamples.
void MixWithGainsWith(MixInstructions set, uint8_t* target, const uint8_t* const* sources, const StereoGain* gains,
                      int count, size_t n);
void MixWithGains(uint8_t* target, const uint8_t* const* sources, const StereoGain* gains, int count, size_t n);

// Signed 16-bit samples: Σ g s, clamped to −32768..32767. The products are exact and their sum
// is rounded once to the nearest step, halves up: clamp((Σ s G + 2048) >> 12). n counts samples.
void MixWithGainsWith(MixInstructions set, int16_t* target, const int16_t* const* sources, const StereoGain* gains,
                      int count, size_t n);
void MixWithGains(int16_t* target, const int16_t* const* sources, const StereoGain* gains, int count, size_t n);

}  // namespace sonomerge
