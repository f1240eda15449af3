#include "bench_support.h"

#include <new>
#include <random>

namespace bench {
namespace {

void Append16(Bytes& bytes, uint32_t value) {
    bytes.push_back(uint8_t(value));
    bytes.push_back(uint8_t(value >> 8));
}

void Append32(Bytes& bytes, uint32_t value) {
    Append16(bytes, value & 0xFFFF);
    Append16(bytes, value >> 16);
}

void AppendTag(Bytes& bytes, const char (&tag)[5]) {
    for (int i = 0; i < 4; ++i) bytes.push_back(uint8_t(tag[i]));
}

}  // namespace

Bytes NoiseBytes(size_t count, uint32_t seed) {
    std::mt19937 random(seed);
    Bytes bytes(count);
    for (uint8_t& byte : bytes) byte = uint8_t(random());
    return bytes;
}

ApartBuffers::ApartBuffers(size_t count, size_t size) {
    constexpr size_t Page = 4096, Line = 64;
    const size_t stride = (size + Page - 1) / Page * Page + Page;
    arena_.reset(static_cast<uint8_t*>(std::aligned_alloc(Page, stride * count)));
    if (!arena_) throw std::bad_alloc();
    for (size_t index = 0; index < count; ++index)
        places_.push_back(arena_.get() + index * stride + index * Page / count / Line * Line);
}

Bytes SamplesOfOneSecond(const PcmFormat& format, uint32_t seed) {
    return NoiseBytes(size_t(format.rate) * format.channels * (format.bits / 8), seed);
}

Bytes WaveImage(const PcmFormat& format, const Bytes& samples) {
    const uint16_t frameBytes = uint16_t(format.channels * format.bits / 8);
    Bytes image;
    AppendTag(image, "RIFF");
    Append32(image, uint32_t(4 + 8 + 16 + 8 + samples.size()));
    AppendTag(image, "WAVE");
    AppendTag(image, "fmt ");
    Append32(image, 16);
    Append16(image, 1);  // PCM
    Append16(image, format.channels);
    Append32(image, format.rate);
    Append32(image, format.rate * frameBytes);
    Append16(image, frameBytes);
    Append16(image, format.bits);
    AppendTag(image, "data");
    Append32(image, uint32_t(samples.size()));
    image.insert(image.end(), samples.begin(), samples.end());
    return image;
}

}  // namespace bench
