#pragma once
// What the mixers' kernels are built with: regions of a source compiled for one instruction set,
// and the count of sources made a compile-time constant.

#include <type_traits>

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
#endif

namespace sonomerge {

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

}  // namespace sonomerge
