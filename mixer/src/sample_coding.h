#pragma once
// Samples of any loadable encoding as floats, and floats as the output's samples. Full scale
// is -1..1: an n-bit sample s stands for s / 2^(n-1) (an unsigned byte b for (b - 128) / 128).

#include <cstddef>
#include <cstdint>

#include "source_format.h"

namespace sonomerge {

// Decodes frames of the source's interleaved samples, mixed down to their mean when mono is
// wanted from stereo. A float sample that is not a number is silence; beyond ±1 it is clamped.
void DecodeFrames(const SourceFormat& source, const uint8_t* bytes, size_t frames, bool toMono, float* samples);

// The output sample nearest x × 2^(n-1) (halves to even), clamped to the n bits; no wrap.
uint8_t QuantiseUnsigned8(float x);
int16_t QuantiseSigned16(float x);

// Writes frames of channels interleaved floats as output samples, each written twice (left
// and right) when duplicated.
void QuantiseFrames(const float* samples, size_t frames, uint16_t channels, bool duplicated, SampleEncoding output,
                    uint8_t* bytes);

}  // namespace sonomerge
