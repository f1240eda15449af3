/*
 * Mixes up to eight sources under stereo gains, as bytes or as 16-bit words, with the widest
 * vector instructions available or with a set the caller names. A public call picks a GainEntries,
 * and MixBytes or MixWords then sends stretches shorter than one vector to the plain loops and the
 * others to the vector loops. Those loops are written once, in an include file that is compiled
 * again in each instruction set's namespace on top of the small wrappers defined there, so the
 * wrappers must keep the same names and meaning in every set. The plain loops spell out the
 * arithmetic and are the whole mixer on other processors. The only lasting state is the choice of
 * the widest set, made once.
 */
#include "mix_gain_kernel.h"

#include <algorithm>
#include <array>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

#include "fixed_count.h"
#include "instruction_regions.h"

namespace sonomerge {
namespace {

constexpr int TermBits = GainTermBits;
constexpr int SilenceAndHalf = GainByteSumStart;
constexpr int32_t WordSumStart = GainWordSumStart;
// Sizes the arrays of PairedSources. It has to be even: seven sources are padded to eight, and
// nothing is padded beyond that.
constexpr int MaxSources = 8;

inline uint16_t GainAt(const StereoGain& gain, size_t i) { return i & 1 ? gain.right : gain.left; }

// The start of a byte sum on one side: less the silence of every source, ⌊128 G / 256⌋.
int16_t ByteSumStart(const StereoGain* gains, int count, uint16_t StereoGain::*side) {
    // Half the gain is 128 G / 256, what a silent sample contributes to the sum. One source at
    // unity (4096) gives 2056 − 2048 = 8, just the rounding half; eight give 2056 − 16384 =
    // −14328, still within 16 bits.
    int start = SilenceAndHalf;
    for (int k = 0; k < count; ++k) start -= gains[k].*side / 2;
    return int16_t(start);
}

// The rules one sample at a time: for stretches shorter than a vector, and CPUs without vectors.
void MixBytesOneByOne(uint8_t* target, const uint8_t* const* sources, const StereoGain* gains, int count, size_t n) {
    // The starts depend on the gains alone, so they are worked out once per side, outside the
    // sample loop.
    const int starts[2] = {ByteSumStart(gains, count, &StereoGain::left),
                           ByteSumStart(gains, count, &StereoGain::right)};
    for (size_t i = 0; i < n; ++i) {
        int sum = starts[i & 1];
        // Each term is shifted before it is added, as the rule rounds every source down by itself.
        // A sample of 200 at gain 2048 adds 409600 >> 8 = 1600 to a start of 1032; 2632 >> 4 is
        // 164, which is 128 + 72 / 2.
        for (int k = 0; k < count; ++k) sum += (sources[k][i] * GainAt(gains[k], i)) >> (GainBits - TermBits);
        target[i] = uint8_t(std::clamp(sum >> TermBits, 0, 255));
    }
}

void MixWordsOneByOne(int16_t* target, const int16_t* const* sources, const StereoGain* gains, int count, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        int32_t sum = WordSumStart;
        // Products are kept whole and rounded once, after the sum. Eight full-scale sources at
        // unity reach 2^30 in magnitude, which 32 bits hold. A single −3 at gain 2048 gives −6144
        // + 2048 = −4096, so −1.5 becomes −1.
        for (int k = 0; k < count; ++k) sum += int32_t(sources[k][i]) * GainAt(gains[k], i);
        target[i] = int16_t(std::clamp(sum >> GainBits, -32768, 32767));
    }
}

// The sources, with the first again at gain 0 (it adds nothing) where the count is odd: the
// word loops take them in pairs.
struct PairedSources {
    // Copies the pointers and gains, not the samples. n must be 1 to MaxSources. Three sources
    // become four, the last being source 0 at gain 0.
    PairedSources(const int16_t* const* from, const StereoGain* withGains, int n) : count(n) {
        std::copy_n(from, n, sources.begin());
        std::copy_n(withGains, n, gains.begin());
        if (count % 2 == 0) return;
        // Even at gain 0 the filler's samples are read, so it has to point to a real buffer of
        // full length.
        sources[size_t(count)] = from[0];
        gains[size_t(count)] = {0, 0};
        ++count;
    }
    // Entries from count on are left uninitialised and must not be read.
    std::array<const int16_t*, MaxSources> sources;
    std::array<StereoGain, MaxSources> gains;
    int count;
};

}  // namespace

#if defined(__x86_64__) || defined(__i386__)
namespace {
namespace sse2 {
#include "mix_vectors_sse2.inc"
constexpr size_t Width = 16;
inline Vec Ints(int32_t value) { return _mm_set1_epi32(value); }
// The intrinsic takes its highest lane first, so even ends up in lanes 0 and 2, and odd in lanes 1
// and 3.
inline Vec Alternating(uint32_t even, uint32_t odd) { return _mm_set_epi32(int(odd), int(even), int(odd), int(even)); }
inline Vec AddWords(Vec a, Vec b) { return _mm_add_epi16(a, b); }
// With the sample in the high byte of its word, the upper half of the product is (256 s G) >> 16 =
// (s G) >> 8, the plain loop's term without any further shift. For 200 at gain 2048 that is again
// 1600.
inline Vec MultiplyHigh(Vec a, Vec b) { return _mm_mulhi_epu16(a, b); }
// Zero as the first operand fills the low bytes, which leaves each word as 256 times its sample.
inline Vec IntoHighBytesLow(Vec v) { return _mm_unpacklo_epi8(_mm_setzero_si128(), v); }
inline Vec IntoHighBytesHigh(Vec v) { return _mm_unpackhi_epi8(_mm_setzero_si128(), v); }
// The arithmetic shift keeps negative sums negative, and the unsigned saturating pack then does
// the clamp to 0..255.
inline Vec ClampedBytes(Vec low, Vec high) {
    return _mm_packus_epi16(_mm_srai_epi16(low, TermBits), _mm_srai_epi16(high, TermBits));
}
inline Vec InterleaveLowWords(Vec a, Vec b) { return _mm_unpacklo_epi16(a, b); }
inline Vec InterleaveHighWords(Vec a, Vec b) { return _mm_unpackhi_epi16(a, b); }
// Multiplies neighbouring words and adds each pair: with two sources interleaved in a and their
// gains in b, one 32-bit lane gets s0 G0 + s1 G1. Both operands count as signed, so a gain has to
// stay below 32768.
inline Vec MultiplyAddPairs(Vec a, Vec b) { return _mm_madd_epi16(a, b); }
inline Vec AddInts(Vec a, Vec b) { return _mm_add_epi32(a, b); }
inline Vec DropGainBits(Vec v) { return _mm_srai_epi32(v, GainBits); }
// Signed saturation is the clamp to −32768..32767.
inline Vec PackClamped(Vec low, Vec high) { return _mm_packs_epi32(low, high); }
#include "mix_gain_kernel.inc"
}  // namespace sse2
}  // namespace

// Code up to the end marker may run only on a CPU with AVX2. It is reached through the pointers
// EntriesFor returns for that set.
SONOMERGE_BEGIN_AVX2
namespace {
namespace avx2 {
#include "mix_vectors_avx2.inc"
constexpr size_t Width = 32;
inline Vec Ints(int32_t value) { return _mm256_set1_epi32(value); }
// The even value is the low half of each 64-bit lane, and so comes first in memory order.
inline Vec Alternating(uint32_t even, uint32_t odd) { return _mm256_set1_epi64x(int64_t(uint64_t(odd) << 32 | even)); }
inline Vec AddWords(Vec a, Vec b) { return _mm256_add_epi16(a, b); }
inline Vec MultiplyHigh(Vec a, Vec b) { return _mm256_mulhi_epu16(a, b); }
// These unpacks work inside each 128-bit lane and do not cross it. The packs below do the same, so
// unpacking low and high halves and packing them again restores the sample order without a
// permutation.
inline Vec IntoHighBytesLow(Vec v) { return _mm256_unpacklo_epi8(Zero(), v); }
inline Vec IntoHighBytesHigh(Vec v) { return _mm256_unpackhi_epi8(Zero(), v); }
inline Vec ClampedBytes(Vec low, Vec high) {
    return _mm256_packus_epi16(_mm256_srai_epi16(low, TermBits), _mm256_srai_epi16(high, TermBits));
}
inline Vec InterleaveLowWords(Vec a, Vec b) { return _mm256_unpacklo_epi16(a, b); }
inline Vec InterleaveHighWords(Vec a, Vec b) { return _mm256_unpackhi_epi16(a, b); }
inline Vec MultiplyAddPairs(Vec a, Vec b) { return _mm256_madd_epi16(a, b); }
inline Vec AddInts(Vec a, Vec b) { return _mm256_add_epi32(a, b); }
inline Vec DropGainBits(Vec v) { return _mm256_srai_epi32(v, GainBits); }
inline Vec PackClamped(Vec low, Vec high) { return _mm256_packs_epi32(low, high); }
#include "mix_gain_kernel.inc"
}  // namespace avx2
}  // namespace
SONOMERGE_END_TARGET

SONOMERGE_BEGIN_AVX512BW
namespace {
namespace avx512bw {
#include "mix_vectors_avx512bw.inc"
constexpr size_t Width = 64;
inline Vec Ints(int32_t value) { return _mm512_set1_epi32(value); }
// The low half holds the even value, as in the AVX2 version.
inline Vec Alternating(uint32_t even, uint32_t odd) { return _mm512_set1_epi64(int64_t(uint64_t(odd) << 32 | even)); }
inline Vec AddWords(Vec a, Vec b) { return _mm512_add_epi16(a, b); }
inline Vec MultiplyHigh(Vec a, Vec b) { return _mm512_mulhi_epu16(a, b); }
inline Vec IntoHighBytesLow(Vec v) { return _mm512_unpacklo_epi8(Zero(), v); }
inline Vec IntoHighBytesHigh(Vec v) { return _mm512_unpackhi_epi8(Zero(), v); }
inline Vec ClampedBytes(Vec low, Vec high) {
    // Packs within each of the four 128-bit lanes, which matches the unpacks above; both must keep
    // to that pairing.
    return _mm512_packus_epi16(_mm512_srai_epi16(low, TermBits), _mm512_srai_epi16(high, TermBits));
}
inline Vec InterleaveLowWords(Vec a, Vec b) { return _mm512_unpacklo_epi16(a, b); }
inline Vec InterleaveHighWords(Vec a, Vec b) { return _mm512_unpackhi_epi16(a, b); }
inline Vec MultiplyAddPairs(Vec a, Vec b) { return _mm512_madd_epi16(a, b); }
inline Vec AddInts(Vec a, Vec b) { return _mm512_add_epi32(a, b); }
// Under an all-ones mask: GCC 12 takes the unmasked form's undefined passthrough for an
// uninitialised read.
inline Vec DropGainBits(Vec v) { return _mm512_maskz_srai_epi32(__mmask16(-1), v, GainBits); }
inline Vec PackClamped(Vec low, Vec high) { return _mm512_packs_epi32(low, high); }
#include "mix_gain_kernel.inc"
}  // namespace avx512bw
}  // namespace
SONOMERGE_END_TARGET
#endif

namespace {

// The loops for one instruction set, together with the shortest stretch they may be given.
struct GainEntries {
    void (*bytes)(uint8_t*, const uint8_t* const*, const StereoGain*, int, size_t);
    void (*words)(int16_t*, const int16_t* const*, const StereoGain*, int, size_t);
    size_t width;  // bytes in a vector; shorter stretches are mixed one sample at a time
};

// Only maps a set to its loops and does not ask the CPU; a caller naming a set must know that it
// runs.
GainEntries EntriesFor(MixInstructions set) {
#if defined(__x86_64__) || defined(__i386__)
    switch (set) {
        case MixInstructions::Avx2:
            return {&avx2::MixBytesWithGains, &avx2::MixWordsWithGains, avx2::Width};
        case MixInstructions::Avx512bw:
        case MixInstructions::Avx512Gfni:  // GFNI adds nothing to these loops
            return {&avx512bw::MixBytesWithGains, &avx512bw::MixWordsWithGains, avx512bw::Width};
        default:
            return {&sse2::MixBytesWithGains, &sse2::MixWordsWithGains, sse2::Width};
    }
#else
    (void)set;
    // No byte count is below this width except by being shorter, so stretches go to the plain
    // loops, and the pointers name those same loops.
    return {&MixBytesOneByOne, &MixWordsOneByOne, SIZE_MAX};
#endif
}

const GainEntries& WidestEntries() {
    // The CPU is asked on the first call only; the language makes this initialisation happen once
    // even if several threads arrive together.
    static const GainEntries widest = EntriesFor(WidestMixInstructions());
    return widest;
}

void MixBytes(const GainEntries& entries, uint8_t* target, const uint8_t* const* sources, const StereoGain* gains,
              int count, size_t n) {
    // The vector loops are entered only with at least one full vector of samples: 16, 32 or 64
    // bytes.
    if (n < entries.width) return MixBytesOneByOne(target, sources, gains, count, n);
    entries.bytes(target, sources, gains, count, n);
}

void MixWords(const GainEntries& entries, int16_t* target, const int16_t* const* sources, const StereoGain* gains,
              int count, size_t n) {
    // n counts samples but width counts bytes, so AVX2 needs 16 words. The plain loop takes odd
    // counts, which is why pairing waits until after this test.
    if (n * sizeof(int16_t) < entries.width) return MixWordsOneByOne(target, sources, gains, count, n);
    const PairedSources paired(sources, gains, count);
    // Passes the padded count, not the caller's, since the word loops take sources two at a time.
    entries.words(target, paired.sources.data(), paired.gains.data(), paired.count, n);
}

}  // namespace

void MixWithGainsWith(MixInstructions set, uint8_t* target, const uint8_t* const* sources, const StereoGain* gains,
                      int count, size_t n) {
    // Looks the loops up on each call, unlike the overload without a set, which uses the stored
    // choice.
    MixBytes(EntriesFor(set), target, sources, gains, count, n);
}

void MixWithGains(uint8_t* target, const uint8_t* const* sources, const StereoGain* gains, int count, size_t n) {
    MixBytes(WidestEntries(), target, sources, gains, count, n);
}

void MixWithGainsWith(MixInstructions set, int16_t* target, const int16_t* const* sources, const StereoGain* gains,
                      int count, size_t n) {
    MixWords(EntriesFor(set), target, sources, gains, count, n);
}

void MixWithGains(int16_t* target, const int16_t* const* sources, const StereoGain* gains, int count, size_t n) {
    MixWords(WidestEntries(), target, sources, gains, count, n);
}

}  // namespace sonomerge
