#include "mix_kernel16.h"

#include <algorithm>
#include <array>
#include <utility>

namespace sonomerge {
namespace {

// Sums in 32 bits, so that eight full-scale samples are still exact, and the clamp comes once,
// at the end. A fixed count lets the compiler unroll the sources and vectorise the samples;
// always inlined, so that it is vectorised for the instruction set of the code it is inlined
// into.
template <int Count>
[[gnu::always_inline]] inline void MixFixed(int16_t* __restrict target, const int16_t* const* sources, size_t n) {
    std::array<const int16_t*, Count> from;
    std::copy_n(sources, Count, from.begin());
    for (size_t i = 0; i < n; ++i) {
        int32_t sum = 0;
        for (int k = 0; k < Count; ++k) sum += from[size_t(k)][i];
        target[i] = int16_t(std::clamp<int32_t>(sum, INT16_MIN, INT16_MAX));
    }
}

// The mixer for one instruction set and each count, as the compiler builds it for that set.
struct Baseline {
    template <int Count>
    static void Mix(int16_t* target, const int16_t* const* sources, size_t n) {
        MixFixed<Count>(target, sources, n);
    }
};
#if defined(__x86_64__) || defined(__i386__)
struct Avx2 {
    template <int Count>
    [[gnu::target("avx2")]] static void Mix(int16_t* target, const int16_t* const* sources, size_t n) {
        MixFixed<Count>(target, sources, n);
    }
};
struct Avx512bw {
    template <int Count>
    [[gnu::target("avx512bw")]] static void Mix(int16_t* target, const int16_t* const* sources, size_t n) {
        MixFixed<Count>(target, sources, n);
    }
};
#endif

using Entry = void (*)(int16_t*, const int16_t* const*, size_t);
constexpr int FewestSources = 2;
using Entries = std::array<Entry, 7>;  // for 2..8 sources

template <class Set, size_t... Index>
constexpr Entries EntriesOf(std::index_sequence<Index...>) {
    return {&Set::template Mix<int(Index) + FewestSources>...};
}
template <class Set>
constexpr Entries EntriesOf() {
    return EntriesOf<Set>(std::make_index_sequence<std::tuple_size_v<Entries>>());
}

const Entries& EntriesFor(MixInstructions set) {
    static constexpr Entries baseline = EntriesOf<Baseline>();
#if defined(__x86_64__) || defined(__i386__)
    static constexpr Entries avx2 = EntriesOf<Avx2>();
    static constexpr Entries avx512bw = EntriesOf<Avx512bw>();
    if (set == MixInstructions::Avx2) return avx2;
    if (set == MixInstructions::Avx512bw) return avx512bw;
#endif
    return baseline;
}

Entry EntryFor(const Entries& entries, int count) {
    return entries[size_t(std::clamp(count, FewestSources, 8) - FewestSources)];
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
