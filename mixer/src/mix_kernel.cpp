#include "mix_kernel.h"

#include <algorithm>
#include <array>
#include <type_traits>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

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

// Calls mix with count (2..8) as a compile-time constant, so that each count has loops of its own.
template <class Mix>
[[gnu::always_inline]] inline void WithFixedCount(int count, Mix&& mix) {
    switch (count) {
        case 2:
            return mix(std::integral_constant<int, 2>());
        case 3:
            return mix(std::integral_constant<int, 3>());
        case 4:
            return mix(std::integral_constant<int, 4>());
        case 5:
            return mix(std::integral_constant<int, 5>());
        case 6:
            return mix(std::integral_constant<int, 6>());
        case 7:
            return mix(std::integral_constant<int, 7>());
        default:
            return mix(std::integral_constant<int, 8>());
    }
}

using MixEntry = void (*)(uint8_t*, const uint8_t* const*, int, size_t);

// The machine's baseline (SSE2 on x86-64): the plain loops, vectorised by the compiler.
void MixBaseline(uint8_t* target, const uint8_t* const* sources, int count, size_t n) {
    WithFixedCount(count, [&](auto fixed) { MixFixed<decltype(fixed)::value>(target, sources, n); });
}

}  // namespace

#if defined(__x86_64__) || defined(__i386__)
// Regions compiled for one instruction set, whatever the rest of the file is built for.
#if defined(__clang__)
#define SONOMERGE_BEGIN_AVX2 _Pragma("clang attribute push(__attribute__((target(\"avx2\"))), apply_to = function)")
#define SONOMERGE_BEGIN_AVX512BW \
    _Pragma("clang attribute push(__attribute__((target(\"avx512bw\"))), apply_to = function)")
#define SONOMERGE_END_TARGET _Pragma("clang attribute pop")
#else
#define SONOMERGE_BEGIN_AVX2 _Pragma("GCC push_options") _Pragma("GCC target(\"avx2\")")
#define SONOMERGE_BEGIN_AVX512BW _Pragma("GCC push_options") _Pragma("GCC target(\"avx512bw\")")
#define SONOMERGE_END_TARGET _Pragma("GCC pop_options")
#endif

SONOMERGE_BEGIN_AVX2
namespace {
namespace avx2 {
using Vec = __m256i;
constexpr size_t Width = 32;
inline Vec Load(const uint8_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
inline void Store(uint8_t* p, Vec v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }
inline Vec Words(int16_t value) { return _mm256_set1_epi16(value); }
inline Vec Zero() { return _mm256_setzero_si256(); }
inline Vec Add(Vec a, Vec b) { return _mm256_add_epi16(a, b); }
inline Vec InterleaveLow(Vec a, Vec b) { return _mm256_unpacklo_epi8(a, b); }
inline Vec InterleaveHigh(Vec a, Vec b) { return _mm256_unpackhi_epi8(a, b); }
inline Vec PairSums(Vec bytes) { return _mm256_maddubs_epi16(bytes, _mm256_set1_epi8(1)); }
inline Vec PackClamped(Vec low, Vec high) { return _mm256_packus_epi16(low, high); }
#include "mix_kernel.inc"
}  // namespace avx2
}  // namespace
SONOMERGE_END_TARGET

SONOMERGE_BEGIN_AVX512BW
namespace {
namespace avx512bw {
using Vec = __m512i;
constexpr size_t Width = 64;
inline Vec Load(const uint8_t* p) { return _mm512_loadu_si512(p); }
inline void Store(uint8_t* p, Vec v) { _mm512_storeu_si512(p, v); }
inline Vec Words(int16_t value) { return _mm512_set1_epi16(value); }
inline Vec Zero() { return _mm512_setzero_si512(); }
inline Vec Add(Vec a, Vec b) { return _mm512_add_epi16(a, b); }
inline Vec InterleaveLow(Vec a, Vec b) { return _mm512_unpacklo_epi8(a, b); }
inline Vec InterleaveHigh(Vec a, Vec b) { return _mm512_unpackhi_epi8(a, b); }
inline Vec PairSums(Vec bytes) { return _mm512_maddubs_epi16(bytes, _mm512_set1_epi8(1)); }
inline Vec PackClamped(Vec low, Vec high) { return _mm512_packus_epi16(low, high); }
#include "mix_kernel.inc"
}  // namespace avx512bw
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
