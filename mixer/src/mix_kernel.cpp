#include "mix_kernel.h"

#include <algorithm>
#include <array>

namespace sonomerge {
namespace {

// 128 + Σ (s − 128) = Σ s − 128 (count − 1): one constant instead of one subtraction per source.
// Eight sources stay within −896..1144, so 16 bits hold every sum.
template <int Count>
constexpr int16_t SilenceOffset = int16_t(-128 * (Count - 1));

// A fixed count lets the compiler unroll the sources and vectorise the bytes: bytes widened to
// 16 bits, the clamp a saturating pack. Always inlined, so that each entry below vectorises it
// for its own instruction set.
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

[[gnu::always_inline]] inline void MixByCount(uint8_t* target, const uint8_t* const* sources, int count, size_t n) {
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

using MixEntry = void (*)(uint8_t*, const uint8_t* const*, int, size_t);

// The same source compiled once per instruction set. Elsewhere than on x86 only the first,
// built for the machine's own baseline, exists.
void MixBaseline(uint8_t* target, const uint8_t* const* sources, int count, size_t n) {
    MixByCount(target, sources, count, n);
}

#if defined(__x86_64__) || defined(__i386__)
[[gnu::target("avx2")]] void MixAvx2(uint8_t* target, const uint8_t* const* sources, int count, size_t n) {
    MixByCount(target, sources, count, n);
}

[[gnu::target("avx512bw")]] void MixAvx512bw(uint8_t* target, const uint8_t* const* sources, int count, size_t n) {
    MixByCount(target, sources, count, n);
}
#endif

MixEntry EntryFor(MixInstructions set) {
    switch (set) {
#if defined(__x86_64__) || defined(__i386__)
        case MixInstructions::Avx2: return &MixAvx2;
        case MixInstructions::Avx512bw: return &MixAvx512bw;
#endif
        default: return &MixBaseline;
    }
}

}  // namespace

const char* NameOf(MixInstructions set) {
    switch (set) {
        case MixInstructions::Sse2: return "SSE2";
        case MixInstructions::Avx2: return "AVX2";
        case MixInstructions::Avx512bw: return "AVX-512BW";
    }
    return "?";
}

bool CpuRuns(MixInstructions set) {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_cpu_init();  // the answers may be wanted before the constructors have run
    switch (set) {
        case MixInstructions::Sse2: return __builtin_cpu_supports("sse2");
        case MixInstructions::Avx2: return __builtin_cpu_supports("avx2");
        case MixInstructions::Avx512bw: return __builtin_cpu_supports("avx512bw");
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

void MixSeveralSourcesWith(MixInstructions set, uint8_t* target, const uint8_t* const* sources, int count,
                           size_t n) {
    EntryFor(set)(target, sources, count, n);
}

void MixSeveralSources(uint8_t* target, const uint8_t* const* sources, int count, size_t n) {
    static const MixEntry widest = EntryFor(WidestMixInstructions());
    widest(target, sources, count, n);
}

}  // namespace sonomerge
