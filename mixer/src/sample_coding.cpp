/*
 * Turns source bytes into floating-point samples and mixed samples back into output bytes.
 * DecodeFrames picks one loop by encoding, so the choice is made once per run and not per sample,
 * then folds stereo into mono within the same buffer. QuantiseFrames goes the other way: scale,
 * round, clamp, store. Nothing is kept between calls, and the buffers are the caller's.
 */
#include "sample_coding.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace sonomerge {
namespace {

// Each decoded exactly: every sample of these encodings is a double.
double Unsigned8(const uint8_t* p) { return double(int(p[0]) - 128) * (1.0 / 128); }
double Signed16(const uint8_t* p) { return double(int16_t(uint16_t(p[0] | p[1] << 8))) * (1.0 / 32768); }
double Signed24(const uint8_t* p) {
    // The three bytes in the top of a 32-bit word, so that the sign comes with them.
    const int32_t value = int32_t(uint32_t(p[0]) << 8 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 24);
    // The shift drops the empty low byte and keeps the sign: FF FF FF becomes 0xFFFFFF00, which is
    // -256, then -1, so -1/8388608.
    return double(value >> 8) * (1.0 / 8388608);
}
double Signed32(const uint8_t* p) {
    // Each byte is widened to unsigned first: as an int, a top byte of 0x80 or more would be
    // shifted into the sign bit.
    const int32_t value = int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
    return double(value) * (1.0 / 2147483648.0);
}
template <typename Stored>
double Float(const uint8_t* p) {
    Stored value;
    // Copied rather than read through a cast pointer, since the bytes need not be aligned for
    // Stored.
    std::memcpy(&value, p, sizeof value);
    // Tested before the clamp, which would let it through: every comparison with a NaN is false.
    if (std::isnan(value)) return 0.0;
    return std::clamp(double(value), -1.0, 1.0);
}

// A double rounded once to a float gives what decoding straight to a float would.
template <typename Real, double (*Decode)(const uint8_t*)>
void DecodeAll(const uint8_t* bytes, size_t samples, size_t sampleBytes, Real* out) {
    for (size_t i = 0; i < samples; ++i) out[i] = Real(Decode(bytes + i * sampleBytes));
}

template <typename Real>
using DecodeRun = void (*)(const uint8_t* bytes, size_t samples, size_t sampleBytes, Real* out);

template <typename Real>
DecodeRun<Real> RunOf(SampleEncoding encoding) {
    switch (encoding) {
        case SampleEncoding::Unsigned8:
            return DecodeAll<Real, Unsigned8>;
        case SampleEncoding::Signed16:
            return DecodeAll<Real, Signed16>;
        case SampleEncoding::Signed24:
            return DecodeAll<Real, Signed24>;
        case SampleEncoding::Signed32:
            return DecodeAll<Real, Signed32>;
        case SampleEncoding::Float64:
            return DecodeAll<Real, Float<double>>;
        case SampleEncoding::Float32:
            break;
    }
    return DecodeAll<Real, Float<float>>;
}

template <typename Sample, Sample (*Quantise)(double), typename Real>
void QuantiseAll(const Real* samples, size_t count, bool duplicated, uint8_t* bytes) {
    for (size_t i = 0; i < count; ++i) {
        const Sample value = Quantise(samples[i]);
        // Mono sample 3 of 16 bits, duplicated, lands at bytes 12 and 14; a duplicated run takes
        // twice the bytes.
        const size_t copies = duplicated ? 2 : 1;
        for (size_t copy = 0; copy < copies; ++copy)
            std::memcpy(bytes + (i * copies + copy) * sizeof(Sample), &value, sizeof(Sample));
    }
}

}  // namespace

template <typename Real>
void DecodeFrames(const SourceFormat& source, const uint8_t* bytes, size_t frames, bool toMono, Real* samples) {
    // Stereo is decoded whole before it is folded, so samples needs room for frames × channels
    // values even when mono is wanted.
    RunOf<Real>(source.encoding)(bytes, frames * source.channels, source.SampleBytes(), samples);
    // Folding in place works from front to back: frame 3 is written to index 3 from 6 and 7, so no
    // value is overwritten before it is read.
    if (toMono && source.channels == 2)
        for (size_t i = 0; i < frames; ++i) samples[i] = Real(0.5) * (samples[2 * i] + samples[2 * i + 1]);
}

// A float's x × 2^(n-1) is exact in a double, so floats round here as they would on their own.
uint8_t QuantiseUnsigned8(double x) { return uint8_t(std::clamp(std::nearbyint(x * 128), -128.0, 127.0) + 128); }

// Full scale is lopsided: -1.0 gives -32768 exactly, while 1.0 gives 32768 and is clamped to
// 32767.
int16_t QuantiseSigned16(double x) { return int16_t(std::clamp(std::nearbyint(x * 32768), -32768.0, 32767.0)); }

template <typename Real>
void QuantiseFrames(const Real* samples, size_t frames, uint16_t channels, bool duplicated, SampleEncoding output,
                    uint8_t* bytes) {
    const size_t count = frames * channels;
    // Any encoding other than Signed16 is written as unsigned bytes.
    if (output == SampleEncoding::Signed16)
        QuantiseAll<int16_t, QuantiseSigned16>(samples, count, duplicated, bytes);
    else
        QuantiseAll<uint8_t, QuantiseUnsigned8>(samples, count, duplicated, bytes);
}

// The template bodies are in this source file, so other sources can link only to the float and
// double versions instantiated here.
template void DecodeFrames(const SourceFormat&, const uint8_t*, size_t, bool, float*);
template void DecodeFrames(const SourceFormat&, const uint8_t*, size_t, bool, double*);
template void QuantiseFrames(const float*, size_t, uint16_t, bool, SampleEncoding, uint8_t*);
template void QuantiseFrames(const double*, size_t, uint16_t, bool, SampleEncoding, uint8_t*);

}  // namespace sonomerge
