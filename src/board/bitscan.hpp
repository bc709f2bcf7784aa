// Bit scanning on bitboards: lowest and highest set square, and population
// count, each on the whole 64-bit word.
#pragma once

#include <bit>
#include <cstdint>

#include "common/types.hpp"

namespace bitscan {

inline constexpr int last_square = 63;

// Index 0..63 of the lowest set bit. An empty board gives 0 (square a1).
inline constexpr std::int32_t first_one(bitboard b) {
    return b != 0 ? std::countr_zero(b) : 0;
}

// Index 0..63 of the highest set bit. An empty board gives 0 (square a1).
inline constexpr std::int32_t last_one(bitboard b) {
    return b != 0 ? last_square - std::countl_zero(b) : 0;
}

// Number of set bits, 0..64.
inline constexpr std::int32_t count_bits(bitboard b) {
    return std::popcount(b);
}

}  // namespace bitscan
