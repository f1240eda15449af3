#include "mix_kernel.h"

#include <algorithm>
#include <cstring>

namespace sonomerge {
namespace {

// Sums run through a 16-bit accumulator in fixed slices: eight sources stay within
// -1024..1147, and the fixed trip counts let the compiler vectorise every loop.
constexpr size_t Slice = 256;

void MixSlice(uint8_t* target, const uint8_t* const* sources, int count, size_t offset, size_t n) {
    int16_t sum[Slice];
    const uint8_t* first = sources[0] + offset;
    for (size_t i = 0; i < n; ++i) sum[i] = int16_t(first[i]);
    for (int k = 1; k < count; ++k) {
        const uint8_t* source = sources[k] + offset;
        for (size_t i = 0; i < n; ++i) sum[i] = int16_t(sum[i] + source[i] - 128);
    }
    for (size_t i = 0; i < n; ++i) target[offset + i] = uint8_t(std::clamp<int16_t>(sum[i], 0, 255));
}

}  // namespace

void MixSamples(uint8_t* target, const uint8_t* const* sources, int count, size_t n) {
    if (count == 1) {
        std::memcpy(target, sources[0], n);
        return;
    }
    size_t offset = 0;
    for (; offset + Slice <= n; offset += Slice) MixSlice(target, sources, count, offset, Slice);
    if (offset < n) MixSlice(target, sources, count, offset, n - offset);
}

}  // namespace sonomerge
