// Bit scanning on bitboards: lowest and highest set square, and population
// count. Scans work on the two 32-bit halves, as the hot callers expect.
#pragma once

#include <bit>
#include <cstdint>

#include "common/types.hpp"

namespace bitscan {

inline constexpr int half_bits = 32;
inline constexpr std::uint64_t low_half_mask = 0xFFFFFFFFull;

// Index 0..63 of the lowest set bit. An empty board gives 0 (square a1).
inline constexpr std::int32_t first_one(bitboard b) {
    const auto low = static_cast<std::uint32_t>(b & low_half_mask);
    if (low != 0) return std::countr_zero(low);
    const auto high = static_cast<std::uint32_t>(b >> half_bits);
    if (high != 0) return half_bits + std::countr_zero(high);
    return 0;
}

// Index 0..63 of the highest set bit. An empty board gives 0 (square a1).
inline constexpr std::int32_t last_one(bitboard b) {
    const auto high = static_cast<std::uint32_t>(b >> half_bits);
    if (high != 0) return half_bits + (half_bits - 1 - std::countl_zero(high));
    const auto low = static_cast<std::uint32_t>(b & low_half_mask);
    if (low != 0) return half_bits - 1 - std::countl_zero(low);
    return 0;
}

// Number of set bits, 0..64.
inline constexpr std::int32_t count_bits(bitboard b) {
    return std::popcount(b);
}

}  // namespace bitscan
