#pragma once
// The count of sources made a compile-time constant, for the mixers' kernels.

#include <type_traits>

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
