#include "sample_coding.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace sonomerge {
namespace {

float Unsigned8(const uint8_t* p) { return float(int(p[0]) - 128) * (1.0f / 128); }
float Signed16(const uint8_t* p) { return float(int16_t(uint16_t(p[0] | p[1] << 8))) * (1.0f / 32768); }
float Signed24(const uint8_t* p) {
    // The three bytes in the top of a 32-bit word, so that the sign comes with them.
    const int32_t value = int32_t(uint32_t(p[0]) << 8 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 24);
    return float(value >> 8) * (1.0f / 8388608);
}
float Signed32(const uint8_t* p) {
    const int32_t value = int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
    return float(value) * (1.0f / 2147483648.0f);
}
float Float32(const uint8_t* p) {
    float value;
    std::memcpy(&value, p, sizeof value);
    if (std::isnan(value)) return 0.0f;
    return std::clamp(value, -1.0f, 1.0f);
}

template <float (*Decode)(const uint8_t*)>
void DecodeAll(const uint8_t* bytes, size_t samples, size_t sampleBytes, float* out) {
    for (size_t i = 0; i < samples; ++i) out[i] = Decode(bytes + i * sampleBytes);
}

using DecodeRun = void (*)(const uint8_t* bytes, size_t samples, size_t sampleBytes, float* out);

DecodeRun RunOf(SampleEncoding encoding) {
    switch (encoding) {
        case SampleEncoding::Unsigned8:
            return DecodeAll<Unsigned8>;
        case SampleEncoding::Signed16:
            return DecodeAll<Signed16>;
        case SampleEncoding::Signed24:
            return DecodeAll<Signed24>;
        case SampleEncoding::Signed32:
            return DecodeAll<Signed32>;
        case SampleEncoding::Float32:
            break;
    }
    return DecodeAll<Float32>;
}

template <typename Sample, Sample (*Quantise)(float)>
void QuantiseAll(const float* samples, size_t count, bool duplicated, uint8_t* bytes) {
    for (size_t i = 0; i < count; ++i) {
        const Sample value = Quantise(samples[i]);
        const size_t copies = duplicated ? 2 : 1;
        for (size_t copy = 0; copy < copies; ++copy)
            std::memcpy(bytes + (i * copies + copy) * sizeof(Sample), &value, sizeof(Sample));
    }
}

}  // namespace

void DecodeFrames(const SourceFormat& source, const uint8_t* bytes, size_t frames, bool toMono, float* samples) {
    RunOf(source.encoding)(bytes, frames * source.channels, source.SampleBytes(), samples);
    if (toMono && source.channels == 2)
        for (size_t i = 0; i < frames; ++i) samples[i] = 0.5f * (samples[2 * i] + samples[2 * i + 1]);
}

uint8_t QuantiseUnsigned8(float x) { return uint8_t(std::clamp(std::nearbyint(x * 128), -128.0f, 127.0f) + 128); }

int16_t QuantiseSigned16(float x) { return int16_t(std::clamp(std::nearbyint(x * 32768), -32768.0f, 32767.0f)); }

void QuantiseFrames(const float* samples, size_t frames, uint16_t channels, bool duplicated, SampleEncoding output,
                    uint8_t* bytes) {
    const size_t count = frames * channels;
    if (output == SampleEncoding::Signed16)
        QuantiseAll<int16_t, QuantiseSigned16>(samples, count, duplicated, bytes);
    else
        QuantiseAll<uint8_t, QuantiseUnsigned8>(samples, count, duplicated, bytes);
}

}  // namespace sonomerge
