#include "mix_kernel.h"

#include <algorithm>
#include <array>

namespace sonomerge {
namespace {

// 128 + Σ (s − 128) = Σ s − 128 (count − 1): one constant instead of one subtraction per source.
// Eight sources stay within −896..1144, so 16 bits hold every sum.
template <int Count>
constexpr int16_t SilenceOffset = int16_t(-128 * (Count - 1));

// A fixed count lets the compiler unroll the sources and vectorise the bytes: with SSE2,
// sixteen bytes widened to 16 bits per step, the clamp a saturating pack.
template <int Count>
void MixFixed(uint8_t* __restrict target, const uint8_t* const* sources, size_t n) {
    std::array<const uint8_t*, Count> from;
    std::copy_n(sources, Count, from.begin());
    for (size_t i = 0; i < n; ++i) {
        int16_t sum = SilenceOffset<Count>;
        for (int k = 0; k < Count; ++k) sum = int16_t(sum + from[k][i]);
        target[i] = uint8_t(std::clamp<int16_t>(sum, 0, 255));
    }
}

}  // namespace

void MixSeveralSources(uint8_t* target, const uint8_t* const* sources, int count, size_t n) {
    switch (count) {
        case 2: return MixFixed<2>(target, sources, n);
        case 3: return MixFixed<3>(target, sources, n);
        case 4: return MixFixed<4>(target, sources, n);
        case 5: return MixFixed<5>(target, sources, n);
        case 6: return MixFixed<6>(target, sources, n);
        case 7: return MixFixed<7>(target, sources, n);
        default: return MixFixed<8>(target, sources, n);
    }
}

}  // namespace sonomerge
