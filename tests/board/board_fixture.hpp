// Shared helpers of the board tests: full set-up from a FEN as the driver
// does it, and naive square geometry used as an independent reference.
#pragma once

#include <string_view>

#include "board/bitboards.hpp"

namespace board_test {

// Sets the position up the way the driver does: boards, masks, tables.
inline bitboards::board_setup set_up(std::string_view fen) {
    castle_flags_t flags = 0;
    const bitboards::board_setup setup = bitboards::init_boards(fen, flags);
    bitboards::init_masks();
    bitboards::init_attacks();
    return setup;
}

inline constexpr int rank_of(square s) { return s / 8; }
inline constexpr int file_of(square s) { return s % 8; }
inline constexpr bitboard bit_of(square s) { return bitboard{1} << s; }
inline constexpr bitboard bit_at(int rank, int file) { return bit_of(rank * 8 + file); }

// Squares reached from s stepping (dr, df) until the edge or the first
// occupied square (included).
inline bitboard ray(square s, int dr, int df, bitboard occupied) {
    bitboard result = 0;
    int r = rank_of(s) + dr, f = file_of(s) + df;
    while (r >= 0 && r < 8 && f >= 0 && f < 8) {
        result |= bit_at(r, f);
        if ((occupied & bit_at(r, f)) != 0) break;
        r += dr;
        f += df;
    }
    return result;
}

inline bitboard rook_rays(square s, bitboard occ) {
    return ray(s, 0, 1, occ) | ray(s, 0, -1, occ) | ray(s, 1, 0, occ) | ray(s, -1, 0, occ);
}

inline bitboard bishop_rays(square s, bitboard occ) {
    return ray(s, 1, 1, occ) | ray(s, -1, -1, occ) | ray(s, 1, -1, occ) | ray(s, -1, 1, occ);
}

}  // namespace board_test
