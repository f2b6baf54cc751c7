#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>

namespace Game::Scripts::Helpers::Extensions::NumberExtensions {

// The value clamped between the smaller and the larger edge (the edges in either order).
template <class T>
T Clamp(T value, T edge1, T edge2) {
    return std::clamp(value, std::min(edge1, edge2), std::max(edge1, edge2));
}

// a + b, held at the ends of the 32-bit range instead of wrapping.
inline std::int32_t SaturatingAdd(std::int32_t a, std::int32_t b) {
    std::int64_t sum = static_cast<std::int64_t>(a) + b;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(
        sum, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

}  // namespace Game::Scripts::Helpers::Extensions::NumberExtensions
