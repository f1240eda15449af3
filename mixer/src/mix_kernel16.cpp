#include "mix_kernel16.h"

#include <algorithm>
#include <array>
#include <utility>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

#include "instruction_regions.h"

namespace sonomerge {
namespace {

// The rule itself, sample by sample from first to n: sums in 32 bits, so that eight full-scale
// samples are still exact, and the clamp once, at the end. The vector mixers take it for
// stretches shorter than a vector, and a machine without them for everything.
template <int Count>
[[gnu::always_inline]] inline void MixFixed(int16_t* __restrict target, const int16_t* const* from, size_t first,
                                            size_t n) {
    for (size_t i = first; i < n; ++i) {
        int32_t sum = 0;
        for (int k = 0; k < Count; ++k) sum += from[k][i];
        target[i] = int16_t(std::clamp<int32_t>(sum, INT16_MIN, INT16_MAX));
    }
}

template <int Count>
struct ScalarKernel {
    static void Mix(int16_t* target, const int16_t* const* sources, size_t n) {
        MixFixed<Count>(target, sources, 0, n);
    }
};

}  // namespace

#if defined(__SSE2__)
// ReadOnce pins a loaded vector in a register: the compiler would otherwise fold the load into
// both of its interleavings and read the same samples twice.
namespace {
namespace sse2 {
using Vec = __m128i;
constexpr size_t Lanes = 8;
[[gnu::always_inline]] inline void ReadOnce(Vec& v) { asm("" : "+x"(v)); }
inline Vec Load(const int16_t* p) {
    Vec v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    ReadOnce(v);
    return v;
}
inline void Store(int16_t* p, Vec v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
inline Vec Zero() { return _mm_setzero_si128(); }
inline Vec Add(Vec a, Vec b) { return _mm_add_epi32(a, b); }
inline Vec InterleaveLow(Vec a, Vec b) { return _mm_unpacklo_epi16(a, b); }
inline Vec InterleaveHigh(Vec a, Vec b) { return _mm_unpackhi_epi16(a, b); }
inline Vec PairSums(Vec v) { return _mm_madd_epi16(v, _mm_set1_epi16(1)); }
inline Vec PackClamped(Vec low, Vec high) { return _mm_packs_epi32(low, high); }
#include "mix_kernel16.inc"
}  // namespace sse2
}  // namespace
#endif

#if defined(__x86_64__) || defined(__i386__)
SONOMERGE_BEGIN_AVX2
namespace {
namespace avx2 {
#include "mix_vectors_avx2.inc"
constexpr size_t Lanes = 16;
inline Vec Add(Vec a, Vec b) { return _mm256_add_epi32(a, b); }
// Within each 128-bit half, as the pack below works: the samples come out in order.
inline Vec InterleaveLow(Vec a, Vec b) { return _mm256_unpacklo_epi16(a, b); }
inline Vec InterleaveHigh(Vec a, Vec b) { return _mm256_unpackhi_epi16(a, b); }
inline Vec PairSums(Vec v) { return _mm256_madd_epi16(v, _mm256_set1_epi16(1)); }
inline Vec PackClamped(Vec low, Vec high) { return _mm256_packs_epi32(low, high); }
#include "mix_kernel16.inc"
}  // namespace avx2
}  // namespace
SONOMERGE_END_TARGET

SONOMERGE_BEGIN_AVX512BW
namespace {
namespace avx512bw {
#include "mix_vectors_avx512bw.inc"
constexpr size_t Lanes = 32;
inline Vec Add(Vec a, Vec b) { return _mm512_add_epi32(a, b); }
inline Vec InterleaveLow(Vec a, Vec b) { return _mm512_unpacklo_epi16(a, b); }
inline Vec InterleaveHigh(Vec a, Vec b) { return _mm512_unpackhi_epi16(a, b); }
inline Vec PairSums(Vec v) { return _mm512_madd_epi16(v, _mm512_set1_epi16(1)); }
inline Vec PackClamped(Vec low, Vec high) { return _mm512_packs_epi32(low, high); }
#include "mix_kernel16.inc"
}  // namespace avx512bw
}  // namespace
SONOMERGE_END_TARGET
#endif

namespace {

using Entry = void (*)(int16_t*, const int16_t* const*, size_t);
constexpr int FewestSources = 2;
constexpr int MostSources = 8;
using Entries = std::array<Entry, MostSources - FewestSources + 1>;

// One entry for each count, so that each count has loops of its own.
template <template <int> class Kernel, size_t... Index>
constexpr Entries EntriesOf(std::index_sequence<Index...>) {
    return {&Kernel<int(Index) + FewestSources>::Mix...};
}
template <template <int> class Kernel>
constexpr Entries EntriesOf() {
    return EntriesOf<Kernel>(std::make_index_sequence<std::tuple_size_v<Entries>>());
}

const Entries& EntriesFor(MixInstructions set) {
#if defined(__x86_64__) || defined(__i386__)
    static constexpr Entries avx2 = EntriesOf<avx2::Kernel>();
    static constexpr Entries avx512bw = EntriesOf<avx512bw::Kernel>();
    if (set == MixInstructions::Avx2) return avx2;
    // GFNI adds nothing to these loops.
    if (set == MixInstructions::Avx512bw || set == MixInstructions::Avx512Gfni) return avx512bw;
#endif
#if defined(__SSE2__)
    static constexpr Entries baseline = EntriesOf<sse2::Kernel>();
#else
    static constexpr Entries baseline = EntriesOf<ScalarKernel>();
#endif
    return baseline;
}

Entry EntryFor(const Entries& entries, int count) {
    return entries[size_t(std::clamp(count, FewestSources, MostSources) - FewestSources)];
}

}  // namespace

void MixSeveralSources16With(MixInstructions set, int16_t* target, const int16_t* const* sources, int count, size_t n) {
    EntryFor(EntriesFor(set), count)(target, sources, n);
}

void MixSeveralSources16(int16_t* target, const int16_t* const* sources, int count, size_t n) {
    static const Entries& widest = EntriesFor(WidestMixInstructions());
    EntryFor(widest, count)(target, sources, n);
}

}  // namespace sonomerge
