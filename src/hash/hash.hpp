// Module hash: the Zobrist keys drawn once at start-up from its own MT19937
// generator, the key of a whole position, the key consistency check, and
// (through table.hpp) the transposition table.
#pragma once

#include <array>
#include <cstdint>

#include "common/types.hpp"
#include "hash/mt19937.hpp"
#include "hash/table.hpp"

namespace hash {

// The generator of the Zobrist keys and the words it is seeded with. The
// opening book's files are keyed by what this seeding yields, so the words,
// the order of the draws and the forming of a key from two draws are fixed.
extern mt19937::generator g;
inline constexpr std::array<std::uint32_t, 4> keys = {0x123, 0x234, 0x345, 0x456};

// Module start-up: marks every table entry empty, seeds g and draws
// bitboards::z_c, then bitboards::z_p square by square, code by code.
void start_up();

// bitboards::z_i from scratch from bitboards::chess_board; side -1 is Black
// to move, any other value White.
void make_z_i(color side);

// Recomputes the key into bitboards::z_i and raises the explicit-check error
// "hash:93" when it differs from the key held before.
void check_hash(color side);

}  // namespace hash
