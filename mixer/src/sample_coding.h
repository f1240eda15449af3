#pragma once
// Samples of any loadable encoding as floats or doubles, and those as the output's samples. Full
// scale is -1..1: an n-bit sample s stands for s / 2^(n-1) (an unsigned byte b for (b - 128) / 128).
// Doubles hold every sample exactly, 32-bit ones included; floats keep 24 bits, which is what a
// filter needs.

#include <cstddef>
#include <cstdint>

#include "source_format.h"

namespace sonomerge {

// Decodes frames of the source's interleaved samples, mixed down to their mean when mono is
// wanted from stereo. A float sample that is not a number is silence; beyond ±1 it is clamped.
// Real is float or double.
template <typename Real>
void DecodeFrames(const SourceFormat& source, const uint8_t* bytes, size_t frames, bool toMono, Real* samples);

// The output sample nearest x × 2^(n-1) (halves to even), clamped to the n bits; no wrap.
uint8_t QuantiseUnsigned8(double x);
int16_t QuantiseSigned16(double x);

// Writes frames of channels interleaved floats or doubles as output samples, each written twice
// (left and right) when duplicated.
template <typename Real>
void QuantiseFrames(const Real* samples, size_t frames, uint16_t channels, bool duplicated, SampleEncoding output,
                    uint8_t* bytes);

}  // namespace sonomerge
