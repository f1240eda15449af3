#include "mix_kernel.h"

#include <algorithm>
#include <array>
#include <type_traits>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

#include "fixed_count.h"
#include "instruction_regions.h"

namespace sonomerge {
namespace {

// 128 + Σ (s − 128) = Σ s − 128 (count − 1): one constant instead of one subtraction per source.
// Eight sources stay within −896..1144, so 16 bits hold every sum.
template <int Count>
constexpr int16_t SilenceOffset = int16_t(-128 * (Count - 1));

// A fixed count lets the compiler unroll the sources and vectorise the bytes: bytes widened to
// 16 bits, the clamp a saturating pack. Always inlined, so that it is vectorised for the
// instruction set of the code it is inlined into.
template <int Count>
[[gnu::always_inline]] inline void MixFixed(uint8_t* __restrict target, const uint8_t* const* sources, size_t n) {
    std::array<const uint8_t*, Count> from;
    std::copy_n(sources, Count, from.begin());
    for (size_t i = 0; i < n; ++i) {
        int16_t sum = SilenceOffset<Count>;
        for (int k = 0; k < Count; ++k) sum = int16_t(sum + from[k][i]);
        target[i] = uint8_t(std::clamp<int16_t>(sum, 0, 255));
    }
}

using MixEntry = void (*)(uint8_t*, const uint8_t* const*, int, size_t);

// The machine's baseline (SSE2 on x86-64): the plain loops, vectorised by the compiler.
void MixBaseline(uint8_t* target, const uint8_t* const* sources, int count, size_t n) {
    WithFixedCount(count, [&](auto fixed) { MixFixed<decltype(fixed)::value>(target, sources, n); });
}

}  // namespace

#if defined(__x86_64__) || defined(__i386__)
SONOMERGE_BEGIN_AVX2
namespace {
namespace avx2 {
#include "mix_vectors_avx2.inc"
constexpr size_t Width = 32;
inline Vec Words(int16_t value) { return _mm256_set1_epi16(value); }
inline Vec Add(Vec a, Vec b) { return _mm256_add_epi16(a, b); }
inline Vec InterleaveLow(Vec a, Vec b) { return _mm256_unpacklo_epi8(a, b); }
inline Vec InterleaveHigh(Vec a, Vec b) { return _mm256_unpackhi_epi8(a, b); }
inline Vec PairSums(Vec bytes) { return _mm256_maddubs_epi16(bytes, _mm256_set1_epi8(1)); }
inline Vec PackClamped(Vec low, Vec high) { return _mm256_packus_epi16(low, high); }
inline Vec Bytes(uint8_t value) { return _mm256_set1_epi8(char(value)); }
inline Vec AddBytes(Vec a, Vec b) { return _mm256_add_epi8(a, b); }
inline Vec Average(Vec a, Vec b) { return _mm256_avg_epu8(a, b); }
inline Vec Xor(Vec a, Vec b) { return _mm256_xor_si256(a, b); }
inline Vec SubtractSaturated(Vec a, Vec b) { return _mm256_subs_epu8(a, b); }
// ⌊(t ⊕ flip) / 8⌋ for each byte.
template <uint8_t Flip>
inline Vec EighthsOf(Vec t) {
    return _mm256_and_si256(_mm256_srli_epi16(Xor(t, Bytes(Flip)), 3), Bytes(0x1F));
}
// t ⊕ flip where x lies in 112..143, 0 below, 255 above: x − 128 compared as a signed byte.
template <uint8_t Flip>
inline Vec InWindow(Vec x, Vec t) {
    t = Xor(t, Bytes(Flip));
    const Vec centred = Xor(x, Bytes(0x80));
    const Vec above = _mm256_cmpgt_epi8(centred, Bytes(15));
    const Vec below = _mm256_cmpgt_epi8(Bytes(uint8_t(-16)), centred);
    return _mm256_andnot_si256(below, _mm256_or_si256(t, above));
}
// Without byte masks, a stretch shorter than a vector is mixed in a vector-sized copy.
constexpr bool HasByteMasks = false;
using Part = size_t;
inline Part PartOf(size_t bytes) { return bytes; }
inline Vec LoadPart(const uint8_t* p, Part bytes) {
    alignas(Width) uint8_t copy[Width] = {};
    std::memcpy(copy, p, bytes);
    return Load(copy);
}
inline void StorePart(uint8_t* p, Part bytes, Vec v) {
    alignas(Width) uint8_t copy[Width];
    Store(copy, v);
    std::memcpy(p, copy, bytes);
}
#include "mix_kernel.inc"
}  // namespace avx2
}  // namespace
SONOMERGE_END_TARGET

SONOMERGE_BEGIN_AVX512BW
namespace {
namespace avx512bw {
#include "mix_vectors_avx512bw.inc"
constexpr size_t Width = 64;
inline Vec Words(int16_t value) { return _mm512_set1_epi16(value); }
inline Vec Add(Vec a, Vec b) { return _mm512_add_epi16(a, b); }
inline Vec InterleaveLow(Vec a, Vec b) { return _mm512_unpacklo_epi8(a, b); }
inline Vec InterleaveHigh(Vec a, Vec b) { return _mm512_unpackhi_epi8(a, b); }
inline Vec PairSums(Vec bytes) { return _mm512_maddubs_epi16(bytes, _mm512_set1_epi8(1)); }
inline Vec PackClamped(Vec low, Vec high) { return _mm512_packus_epi16(low, high); }
inline Vec Bytes(uint8_t value) { return _mm512_set1_epi8(char(value)); }
inline Vec AddBytes(Vec a, Vec b) { return _mm512_add_epi8(a, b); }
inline Vec Average(Vec a, Vec b) { return _mm512_avg_epu8(a, b); }
inline Vec Xor(Vec a, Vec b) { return _mm512_xor_si512(a, b); }
inline Vec SubtractSaturated(Vec a, Vec b) { return _mm512_subs_epu8(a, b); }
template <uint8_t Flip>
inline Vec EighthsOf(Vec t) {
    return _mm512_and_si512(_mm512_srli_epi16(Xor(t, Bytes(Flip)), 3), Bytes(0x1F));
}
template <uint8_t Flip>
inline Vec InWindow(Vec x, Vec t) {
    const __mmask64 above = _mm512_cmpge_epu8_mask(x, Bytes(144));
    const __mmask64 notBelow = _mm512_cmpge_epu8_mask(x, Bytes(112));
    return _mm512_mask_blend_epi8(above, _mm512_maskz_mov_epi8(notBelow, Xor(t, Bytes(Flip))), Bytes(0xFF));
}
// Bytes past the part are neither read nor written, so they may lie beyond the buffers.
constexpr bool HasByteMasks = true;
using Part = __mmask64;
inline Part PartOf(size_t bytes) { return (uint64_t(1) << bytes) - 1; }  // bytes < 64
inline Vec LoadPart(const uint8_t* p, Part part) { return _mm512_maskz_loadu_epi8(part, p); }
inline void StorePart(uint8_t* p, Part part, Vec v) { _mm512_mask_storeu_epi8(p, part, v); }
#include "mix_kernel.inc"
}  // namespace avx512bw
}  // namespace
SONOMERGE_END_TARGET

// The AVX-512BW loops, with the top bit's flip, the shift and the mask of the sum's eighths in
// one affine transform, and the flip and the masked move of the window in one zero-masked
// subtraction (t ⊕ 128 = t − 128): 20 operations on eight sources' 64 bytes, not 22.
SONOMERGE_BEGIN_AVX512GFNI
namespace {
namespace avx512gfni {
using namespace avx512bw;
// Row i of the matrix, in byte 7 − i, picks the bit that becomes bit i: bit i + 3 for i ≤ 4.
constexpr int64_t ShiftRightBy3 = 0x0810204080000000;
template <uint8_t Flip>
inline Vec EighthsOf(Vec t) {
    return _mm512_gf2p8affine_epi64_epi8(t, _mm512_set1_epi64(ShiftRightBy3), Flip >> 3);
}
template <uint8_t Flip>
inline Vec InWindow(Vec x, Vec t) {
    const __mmask64 above = _mm512_cmpge_epu8_mask(x, Bytes(144));
    const __mmask64 notBelow = _mm512_cmpge_epu8_mask(x, Bytes(112));
    return _mm512_mask_mov_epi8(_mm512_maskz_sub_epi8(notBelow, t, Bytes(Flip)), above, Bytes(0xFF));
}
#include "mix_kernel.inc"
}  // namespace avx512gfni
}  // namespace
SONOMERGE_END_TARGET
#endif

namespace {

MixEntry EntryFor(MixInstructions set) {
    switch (set) {
#if defined(__x86_64__) || defined(__i386__)
        case MixInstructions::Avx2:
            return &avx2::MixSeveral;
        case MixInstructions::Avx512bw:
            return &avx512bw::MixSeveral;
        case MixInstructions::Avx512Gfni:
            return &avx512gfni::MixSeveral;
#endif
        default:
            return &MixBaseline;
    }
}

}  // namespace

const char* NameOf(MixInstructions set) {
    switch (set) {
        case MixInstructions::Sse2:
            return "SSE2";
        case MixInstructions::Avx2:
            return "AVX2";
        case MixInstructions::Avx512bw:
            return "AVX-512BW";
        case MixInstructions::Avx512Gfni:
            return "AVX-512BW+GFNI";
    }
    return "?";
}

bool CpuRuns(MixInstructions set) {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_cpu_init();  // the answers may be wanted before the constructors have run
    switch (set) {
        case MixInstructions::Sse2:
            return __builtin_cpu_supports("sse2");
        case MixInstructions::Avx2:
            return __builtin_cpu_supports("avx2");
        case MixInstructions::Avx512bw:
            return __builtin_cpu_supports("avx512bw");
        case MixInstructions::Avx512Gfni:
            return __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("gfni");
    }
    return false;
#else
    return set == MixInstructions::Sse2;
#endif
}

MixInstructions WidestMixInstructions() {
    static const MixInstructions widest = [] {
        MixInstructions found = MixInstructions::Sse2;
        for (MixInstructions set : AllMixInstructions)
            if (CpuRuns(set)) found = set;
        return found;
    }();
    return widest;
}

void MixSeveralSourcesWith(MixInstructions set, uint8_t* target, const uint8_t* const* sources, int count, size_t n) {
    EntryFor(set)(target, sources, count, n);
}

void MixSeveralSources(uint8_t* target, const uint8_t* const* sources, int count, size_t n) {
    static const MixEntry widest = EntryFor(WidestMixInstructions());
    widest(target, sources, count, n);
}

}  // namespace sonomerge
