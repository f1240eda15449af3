/*
 * Mixes up to 256 sources by adding each one's term into an array of wide sums, 512 samples at a
 * time, and rounding and clamping those sums once at the end. A rule struct fixes the sample type,
 * the sum type and the arithmetic; MixMany runs the stretches and hands the sources on in groups
 * of at most eight, for which AddGroup has a loop with a fixed count. The plain loops serve as the
 * baseline, while each x86 instruction set wraps its intrinsics in one shared vocabulary of names
 * and compiles the same included vector code against it. Each set ends in a pair of function
 * pointers, and the public functions pick a pair by set, or the widest one once, and call through
 * it. Null gains select the unity rules inside the entry.
 */
#include "mix_many.h"

#include <algorithm>
#include <array>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

#include "instruction_regions.h"
#include "mix_gain_kernel.h"

namespace sonomerge {
namespace {

// Samples summed at a time: their sums stay in the first-level cache. Even, so that every
// stretch starts on a left sample as the target does.
constexpr size_t StretchSamples = 512;

// The 16-bit sums of UnityBytes rest on this bound: 256 sources at byte 0 give 256 × −128 =
// −32,768, the lowest int16_t, and one source more would wrap.
constexpr size_t MixManyMaxSources = 256;

// Unsigned 8-bit at unity: each term is the sample's distance from silence. 256 sources keep
// the sum within 16 bits (−32,768..32,512), so that a vector holds as many sums as it can.
struct UnityBytes {
    using Sample = uint8_t;
    using Sum = int16_t;
    // Read by AddGroup at compile time: false gives one plain loop with no split into left and
    // right.
    static constexpr bool Gained = false;
    // The gain is ignored; the parameter lets AddGroup call every rule in the same way.
    static int16_t Term(uint8_t s, uint16_t) { return int16_t(s - 128); }
    // Silence is added back once for the whole sum, not once per source. Three sources at 200 give
    // 3 × 72 = 216, then 344, which clamps to 255.
    static uint8_t Done(int16_t sum) { return uint8_t(std::clamp(sum + 128, 0, 255)); }
};

// Unsigned 8-bit with gains, in 16ths of a step: the sample and its silence each scaled and
// rounded down, then the sum rounded to the nearest step, halves up (as MixWithGains).
struct GainedBytes {
    using Sample = uint8_t;
    using Sum = int32_t;
    static constexpr bool Gained = true;
    // The vector sets shift by GainTermBits instead, so the two must stay equal for all sets to
    // give the same bytes.
    static constexpr int TermBits = 4;
    // g / 2 is the scaled silence, 128 · g >> 8, so it is right only while GainBits − TermBits is
    // 8. With s = 200 and g = 2,048 the term is 1,600 − 1,024 = 576 sixteenths, or 36 steps above
    // silence.
    static int32_t Term(uint8_t s, uint16_t g) { return (int32_t(s) * g >> (GainBits - TermBits)) - g / 2; }
    static uint8_t Done(int32_t sum) {
        // Adds silence and half a step, both in 16ths, before the shift: a sum of 576 gives (576 +
        // 2,048 + 8) >> 4 = 164. The shift rounds down for negative sums too, so −8, half a step
        // below silence, goes up to 128.
        return uint8_t(std::clamp((sum + (128 << TermBits) + (1 << (TermBits - 1))) >> TermBits, 0, 255));
    }
};

// Signed 16-bit at unity. Silence is already zero, so terms are the samples themselves, and 256 of
// them reach at most 8,388,608 in size, far inside 32 bits.
struct UnityWords {
    using Sample = int16_t;
    using Sum = int32_t;
    static constexpr bool Gained = false;
    static int32_t Term(int16_t s, uint16_t) { return s; }
    static int16_t Done(int32_t sum) { return int16_t(std::clamp<int32_t>(sum, INT16_MIN, INT16_MAX)); }
};

// Exact products: eight of a group fit 32 bits, the sum of 256 sources needs 64.
struct GainedWords {
    using Sample = int16_t;
    using Sum = int64_t;
    static constexpr bool Gained = true;
    // One product fits int32_t for any 16-bit gain. A group of eight fits as long as no gain
    // passes 8,192: eight samples of −32,768 then reach exactly −2^31.
    static int32_t Term(int16_t s, uint16_t g) { return int32_t(s) * g; }
    static int16_t Done(int64_t sum) {
        // Half a step is added before the shift, and the clamp follows the rounding, so a sum that
        // rounds up past 32,767 is still caught.
        return int16_t(std::clamp<int64_t>((sum + (1 << (GainBits - 1))) >> GainBits, INT16_MIN, INT16_MAX));
    }
};

// Adds the terms of Count sources to the sums of n samples from the first on; with gains, left
// and right samples in pairs so that each side keeps its gain without a test.
template <class Rule, int Count>
[[gnu::always_inline]] inline void AddGroup(typename Rule::Sum* __restrict sums, const uint8_t* const* sources,
                                            const StereoGain* gains, size_t first, size_t n) {
    using Sample = typename Rule::Sample;
    using Sum = typename Rule::Sum;
    std::array<const Sample*, Count> from;
    std::array<uint16_t, Count> left;
    std::array<uint16_t, Count> right;
    for (int k = 0; k < Count; ++k) {
        // first counts samples, so it is added after the cast: for 16-bit samples each one moves
        // the pointer two bytes.
        from[k] = reinterpret_cast<const Sample*>(sources[k]) + first;
        // Null gains come with the unity rules, which ignore these values; the gained rules are
        // chosen only when gains are given.
        left[k] = gains ? gains[k].left : UnityGain;
        right[k] = gains ? gains[k].right : UnityGain;
    }
    if constexpr (!Rule::Gained) {
        for (size_t i = 0; i < n; ++i) {
            Sum sum = sums[i];
            // Adding int16_t values yields an int, so the result is narrowed back to Sum; it fits
            // because the running total of up to 256 terms does.
            for (int k = 0; k < Count; ++k) sum = Sum(sum + Rule::Term(from[k][i], UnityGain));
            sums[i] = sum;
        }
        return;
    }
    size_t i = 0;
    // Written as i + 1 < n because n − 1 would wrap for n = 0. Even i is the left side, which
    // holds because every stretch starts on a left sample.
    for (; i + 1 < n; i += 2) {
        // The group's total is kept in 32 bits even where Sum is 64 bits wide, and is widened once
        // per sample when it is added to sums.
        int32_t onLeft = 0;
        int32_t onRight = 0;
        for (int k = 0; k < Count; ++k) {
            onLeft += Rule::Term(from[k][i], left[k]);
            onRight += Rule::Term(from[k][i + 1], right[k]);
        }
        sums[i] += onLeft;
        sums[i + 1] += onRight;
    }
    // An odd n leaves one left sample without its right. This can happen only in the last stretch,
    // since the full ones have an even length.
    if (i < n)
        for (int k = 0; k < Count; ++k) sums[i] += Rule::Term(from[k][i], left[k]);
}

// A switch of its own, not WithFixedCount's lambda: every loop is inlined into the entry that
// calls it, and so built for that entry's instruction set.
template <class Rule>
[[gnu::always_inline]] inline void AddGroupOf(int count, typename Rule::Sum* sums, const uint8_t* const* sources,
                                              const StereoGain* gains, size_t first, size_t n) {
    // count is 1..8 here, as MixMany takes the smaller of eight and what is left, so default means
    // exactly eight.
    switch (count) {
        case 1:
            return AddGroup<Rule, 1>(sums, sources, gains, first, n);
        case 2:
            return AddGroup<Rule, 2>(sums, sources, gains, first, n);
        case 3:
            return AddGroup<Rule, 3>(sums, sources, gains, first, n);
        case 4:
            return AddGroup<Rule, 4>(sums, sources, gains, first, n);
        case 5:
            return AddGroup<Rule, 5>(sums, sources, gains, first, n);
        case 6:
            return AddGroup<Rule, 6>(sums, sources, gains, first, n);
        case 7:
            return AddGroup<Rule, 7>(sums, sources, gains, first, n);
        default:
            return AddGroup<Rule, 8>(sums, sources, gains, first, n);
    }
}

// Runs all groups over one stretch before moving to the next, so one small array of sums serves
// any n. With 20 sources and 1,300 samples, the stretches are 512, 512 and 276 long, each summed
// in groups of 8, 8 and 4.
template <class Rule>
[[gnu::always_inline]] inline void MixMany(typename Rule::Sample* target, const uint8_t* const* sources,
                                           const StereoGain* gains, int count, size_t n) {
    typename Rule::Sum sums[StretchSamples];
    for (size_t first = 0; first < n; first += StretchSamples) {
        const size_t length = std::min(StretchSamples, n - first);
        // The groups only add, so the sums must start from zero in each stretch; leftovers would
        // mix the previous stretch into this one.
        std::fill_n(sums, length, 0);
        // sources and gains advance together, so that a source keeps its own gain in whichever
        // group it falls.
        for (int k = 0; k < count; k += MixKernelSources)
            AddGroupOf<Rule>(std::min(MixKernelSources, count - k), sums, sources + k, gains ? gains + k : nullptr,
                             first, length);
        for (size_t i = 0; i < length; ++i) target[first + i] = Rule::Done(sums[i]);
    }
}

using BytesEntry = void (*)(uint8_t*, const uint8_t* const*, const StereoGain*, int, size_t);
using WordsEntry = void (*)(int16_t*, const uint8_t* const*, const StereoGain*, int, size_t);

// One instruction set's mixers, for 8-bit and 16-bit samples. Whether gains apply is decided
// inside each function, once per call.
struct Entries {
    BytesEntry bytes;
    WordsEntry words;
};

// The entries of one instruction set: the same loops, built for it.
#define SONOMERGE_MIX_MANY_ENTRIES                                                                             \
    void Bytes(uint8_t* target, const uint8_t* const* sources, const StereoGain* gains, int count, size_t n) { \
        gains ? MixMany<GainedBytes>(target, sources, gains, count, n)                                         \
              : MixMany<UnityBytes>(target, sources, gains, count, n);                                         \
    }                                                                                                          \
    void Words(int16_t* target, const uint8_t* const* sources, const StereoGain* gains, int count, size_t n) { \
        gains ? MixMany<GainedWords>(target, sources, gains, count, n)                                         \
              : MixMany<UnityWords>(target, sources, gains, count, n);                                         \
    }                                                                                                          \
    constexpr Entries entries{&Bytes, &Words};

namespace baseline {
// Outside any target region, so these loops use just the instructions the whole file is built for.
SONOMERGE_MIX_MANY_ENTRIES
}  // namespace baseline

}  // namespace

#if defined(__x86_64__) || defined(__i386__)
namespace {
namespace sse2 {
#include "mix_vectors_sse2.inc"
// Bytes in a vector: 16 samples of 8 bits or 8 of 16 bits. The names from here to the include are
// repeated in the other two sets, since the included code is compiled against each; a change to
// one needs its counterpart in all three.
constexpr size_t Width = 16;
inline Vec Words(int16_t value) { return _mm_set1_epi16(value); }
inline Vec Ints(int32_t value) { return _mm_set1_epi32(value); }
inline Vec Broadcast(uint32_t value) { return _mm_set1_epi32(int(value)); }
inline Vec BroadcastPair(uint64_t value) { return _mm_set1_epi64x(int64_t(value)); }
// _mm_set_epi32 takes the highest lane first, so even lands in lanes 0 and 2, odd in 1 and 3.
inline Vec Alternating(uint32_t even, uint32_t odd) { return _mm_set_epi32(int(odd), int(even), int(odd), int(even)); }
inline Vec AddWords(Vec a, Vec b) { return _mm_add_epi16(a, b); }
inline Vec AddInts(Vec a, Vec b) { return _mm_add_epi32(a, b); }
inline Vec SubtractWords(Vec a, Vec b) { return _mm_sub_epi16(a, b); }
// Leaves each word's upper byte, the later sample in memory, as a value of 0..255. OddBytesUp is
// the way back, with zeros below so that the even bytes can be joined by Or.
inline Vec OddBytesDown(Vec v) { return _mm_srli_epi16(v, 8); }
inline Vec OddBytesUp(Vec v) { return _mm_slli_epi16(v, 8); }
inline Vec ClampedToByte(Vec v) { return _mm_min_epi16(_mm_max_epi16(v, Zero()), Words(255)); }
inline Vec Or(Vec a, Vec b) { return _mm_or_si128(a, b); }
// Fills with zeros, so it is for unsigned words: −1 would widen to 65,535.
inline Vec WidenLowWords(Vec v) { return _mm_unpacklo_epi16(v, Zero()); }
inline Vec WidenHighWords(Vec v) { return _mm_unpackhi_epi16(v, Zero()); }
inline Vec MultiplyHigh(Vec a, Vec b) { return _mm_mulhi_epu16(a, b); }
// Puts each byte in the top of a word, making it s × 256. MultiplyHigh by a gain g then yields s ·
// g >> 8 without 32-bit lanes: for 200 and 2,048, 51,200 × 2,048 >> 16 = 1,600, as in
// GainedBytes::Term.
inline Vec IntoHighBytesLow(Vec v) { return _mm_unpacklo_epi8(Zero(), v); }
inline Vec IntoHighBytesHigh(Vec v) { return _mm_unpackhi_epi8(Zero(), v); }
inline Vec InterleaveLowWords(Vec a, Vec b) { return _mm_unpacklo_epi16(a, b); }
inline Vec InterleaveHighWords(Vec a, Vec b) { return _mm_unpackhi_epi16(a, b); }
// Both factors are taken as signed words, so a gain must stay below 32,768 here. Each 32-bit lane
// receives the sum of two neighbouring products.
inline Vec MultiplyAddPairs(Vec a, Vec b) { return _mm_madd_epi16(a, b); }
// An arithmetic shift rounds down for negative sums, matching the scalar rules' >>.
inline Vec DropTermBits(Vec v) { return _mm_srai_epi32(v, GainTermBits); }
inline Vec DropGainBits(Vec v) { return _mm_srai_epi32(v, GainBits); }
// Keeps the bits below one whole step, which works because UnityGain is a power of two. The result
// is never negative: for −1 it is UnityGain − 1, the match of DropGainBits' −1.
inline Vec GainFraction(Vec v) { return _mm_and_si128(v, Ints(UnityGain - 1)); }
inline Vec PackClamped(Vec low, Vec high) { return _mm_packs_epi32(low, high); }
inline Vec UnsignedBytes(Vec low, Vec high) { return _mm_packus_epi16(low, high); }
#include "mix_many_vectors.inc"
}  // namespace sse2
}  // namespace

// The intrinsics and the loops that inline them must lie inside this region. Its code may run only
// on a CPU with AVX2, so it is reached solely through EntriesFor.
SONOMERGE_BEGIN_AVX2
namespace {
namespace avx2 {
#include "mix_vectors_avx2.inc"
constexpr size_t Width = 32;
inline Vec Words(int16_t value) { return _mm256_set1_epi16(value); }
inline Vec Ints(int32_t value) { return _mm256_set1_epi32(value); }
inline Vec Broadcast(uint32_t value) { return _mm256_set1_epi32(int(value)); }
inline Vec BroadcastPair(uint64_t value) { return _mm256_set1_epi64x(int64_t(value)); }
// Lanes are little-endian: the low half of each 64-bit value is the even lane, so odd is shifted
// up by 32.
inline Vec Alternating(uint32_t even, uint32_t odd) { return _mm256_set1_epi64x(int64_t(uint64_t(odd) << 32 | even)); }
inline Vec AddWords(Vec a, Vec b) { return _mm256_add_epi16(a, b); }
inline Vec AddInts(Vec a, Vec b) { return _mm256_add_epi32(a, b); }
inline Vec SubtractWords(Vec a, Vec b) { return _mm256_sub_epi16(a, b); }
inline Vec OddBytesDown(Vec v) { return _mm256_srli_epi16(v, 8); }
inline Vec OddBytesUp(Vec v) { return _mm256_slli_epi16(v, 8); }
inline Vec ClampedToByte(Vec v) { return _mm256_min_epi16(_mm256_max_epi16(v, Zero()), Words(255)); }
inline Vec Or(Vec a, Vec b) { return _mm256_or_si256(a, b); }
// Unpacking works within each 128-bit half, so the low and high results are not the vector's first
// and second half. PackClamped and UnsignedBytes work by halves too, which restores the order.
inline Vec WidenLowWords(Vec v) { return _mm256_unpacklo_epi16(v, Zero()); }
inline Vec WidenHighWords(Vec v) { return _mm256_unpackhi_epi16(v, Zero()); }
inline Vec MultiplyHigh(Vec a, Vec b) { return _mm256_mulhi_epu16(a, b); }
inline Vec IntoHighBytesLow(Vec v) { return _mm256_unpacklo_epi8(Zero(), v); }
inline Vec IntoHighBytesHigh(Vec v) { return _mm256_unpackhi_epi8(Zero(), v); }
inline Vec InterleaveLowWords(Vec a, Vec b) { return _mm256_unpacklo_epi16(a, b); }
inline Vec InterleaveHighWords(Vec a, Vec b) { return _mm256_unpackhi_epi16(a, b); }
inline Vec MultiplyAddPairs(Vec a, Vec b) { return _mm256_madd_epi16(a, b); }
inline Vec DropTermBits(Vec v) { return _mm256_srai_epi32(v, GainTermBits); }
inline Vec DropGainBits(Vec v) { return _mm256_srai_epi32(v, GainBits); }
inline Vec GainFraction(Vec v) { return _mm256_and_si256(v, Ints(UnityGain - 1)); }
inline Vec PackClamped(Vec low, Vec high) { return _mm256_packs_epi32(low, high); }
inline Vec UnsignedBytes(Vec low, Vec high) { return _mm256_packus_epi16(low, high); }
#include "mix_many_vectors.inc"
}  // namespace avx2
}  // namespace
// Ends the region; without it the functions that follow would also be built for AVX2.
SONOMERGE_END_TARGET

SONOMERGE_BEGIN_AVX512BW
namespace {
namespace avx512bw {
#include "mix_vectors_avx512bw.inc"
constexpr size_t Width = 64;
inline Vec Words(int16_t value) { return _mm512_set1_epi16(value); }
inline Vec Ints(int32_t value) { return _mm512_set1_epi32(value); }
inline Vec Broadcast(uint32_t value) { return _mm512_set1_epi32(int(value)); }
inline Vec BroadcastPair(uint64_t value) { return _mm512_set1_epi64(int64_t(value)); }
inline Vec Alternating(uint32_t even, uint32_t odd) { return _mm512_set1_epi64(int64_t(uint64_t(odd) << 32 | even)); }
inline Vec AddWords(Vec a, Vec b) { return _mm512_add_epi16(a, b); }
inline Vec AddInts(Vec a, Vec b) { return _mm512_add_epi32(a, b); }
inline Vec SubtractWords(Vec a, Vec b) { return _mm512_sub_epi16(a, b); }
// The mask has one bit for each of the 32 words, all set, so no lane is zeroed.
inline Vec OddBytesDown(Vec v) { return _mm512_maskz_srli_epi16(__mmask32(-1), v, 8); }
inline Vec OddBytesUp(Vec v) { return _mm512_maskz_slli_epi16(__mmask32(-1), v, 8); }
inline Vec ClampedToByte(Vec v) { return _mm512_min_epi16(_mm512_max_epi16(v, Zero()), Words(255)); }
inline Vec Or(Vec a, Vec b) { return _mm512_or_si512(a, b); }
inline Vec WidenLowWords(Vec v) { return _mm512_unpacklo_epi16(v, Zero()); }
inline Vec WidenHighWords(Vec v) { return _mm512_unpackhi_epi16(v, Zero()); }
// Shifts under an all-ones mask: GCC 12 takes the unmasked forms' undefined passthrough for an
// uninitialised read.
inline Vec ShiftInts(Vec v, unsigned bits) { return _mm512_maskz_srai_epi32(__mmask16(-1), v, bits); }
inline Vec MultiplyHigh(Vec a, Vec b) { return _mm512_mulhi_epu16(a, b); }
inline Vec IntoHighBytesLow(Vec v) { return _mm512_unpacklo_epi8(Zero(), v); }
inline Vec IntoHighBytesHigh(Vec v) { return _mm512_unpackhi_epi8(Zero(), v); }
inline Vec InterleaveLowWords(Vec a, Vec b) { return _mm512_unpacklo_epi16(a, b); }
inline Vec InterleaveHighWords(Vec a, Vec b) { return _mm512_unpackhi_epi16(a, b); }
inline Vec MultiplyAddPairs(Vec a, Vec b) { return _mm512_madd_epi16(a, b); }
inline Vec DropTermBits(Vec v) { return ShiftInts(v, GainTermBits); }
inline Vec DropGainBits(Vec v) { return ShiftInts(v, GainBits); }
inline Vec GainFraction(Vec v) { return _mm512_and_si512(v, Ints(UnityGain - 1)); }
inline Vec PackClamped(Vec low, Vec high) { return _mm512_packs_epi32(low, high); }
inline Vec UnsignedBytes(Vec low, Vec high) { return _mm512_packus_epi16(low, high); }
#include "mix_many_vectors.inc"
}  // namespace avx512bw
}  // namespace
SONOMERGE_END_TARGET
#endif

namespace {

// Maps a set to its functions. Sets without a case of their own get the baseline, which is all
// there is on other processors.
const Entries& EntriesFor(MixInstructions set) {
    switch (set) {
#if defined(__x86_64__) || defined(__i386__)
        case MixInstructions::Avx2:
            return avx2::entries;
        case MixInstructions::Avx512bw:
        // Shares the AVX-512BW loops, as none of the operations defined for them uses a GFNI
        // instruction.
        case MixInstructions::Avx512Gfni:
            return avx512bw::entries;
        case MixInstructions::Sse2:
            return sse2::entries;
#endif
        default:
            return baseline::entries;
    }
}

const Entries& WidestEntries() {
    // Chosen on the first call and kept; initialisation of a local static is thread-safe, so first
    // calls may coincide.
    static const Entries& widest = EntriesFor(WidestMixInstructions());
    return widest;
}

}  // namespace

void MixManySourcesWith(MixInstructions set, uint8_t* target, const uint8_t* const* sources, const StereoGain* gains,
                        int count, size_t n) {
    EntriesFor(set).bytes(target, sources, gains, count, n);
}

void MixManySources(uint8_t* target, const uint8_t* const* sources, const StereoGain* gains, int count, size_t n) {
    WidestEntries().bytes(target, sources, gains, count, n);
}

// The sources come as byte pointers, as for 8-bit mixing, and are read as int16_t by the rule; n
// and the stretches count samples, not bytes.
void MixManySources16With(MixInstructions set, int16_t* target, const uint8_t* const* sources, const StereoGain* gains,
                          int count, size_t n) {
    EntriesFor(set).words(target, sources, gains, count, n);
}

void MixManySources16(int16_t* target, const uint8_t* const* sources, const StereoGain* gains, int count, size_t n) {
    WidestEntries().words(target, sources, gains, count, n);
}

}  // namespace sonomerge
