// The search's quick test of quiet moves in quiescence nodes, split into the
// part that depends only on the position and the mover (formed once per
// node) and the per-move part, inline for the node's move loop.
// search_steps::quiet_move_cannot_check is the two together.
#pragma once

#include "board/bitboards.hpp"
#include "common/types.hpp"

namespace move::search_steps {

struct quiet_check_filter {
    bool white_moves = false;
    bool enemy_king = false;   // the enemy has a king (else a check is assumed)
    bitboard king_bit = 0;     // the king that the make's check test looks at
    bitboard orthogonal = 0;   // its rank and file
    bitboard diagonal = 0;     // its two diagonals
    bitboard discovering = 0;  // its lines that hold a slider of the mover's of their kind
};

quiet_check_filter make_quiet_check_filter(color side);

// quiet_move_cannot_check(from, to, side) for a filter of side in the
// current position.
inline bool quiet_move_cannot_check(const quiet_check_filter& filter, square from, square to) {
    using namespace bitboards;
    constexpr piece_code kind_mask = 0x07;
    constexpr int files = 8;
    constexpr int white_last_rank = 7;
    constexpr int castling_step = 2;
    if (!filter.enemy_king) return false;
    const bitboard to_bit = set_mask_i[to];

    // Direct check from the target square.
    switch (chess_board[from] & kind_mask) {
        case pawn: {
            const int last_rank = filter.white_moves ? white_last_rank : 0;
            if (to / files == last_rank) return false;  // the new queen may check
            const auto& attacks = filter.white_moves ? white_pawn_attacks_i : black_pawn_attacks_i;
            if ((attacks[to] & filter.king_bit) != 0) return false;
            break;
        }
        case knight:
            if ((knight_attacks_i[to] & filter.king_bit) != 0) return false;
            break;
        case king: {
            const int step = to > from ? to - from : from - to;
            if (step == castling_step) return false;  // the rook may check
            // Next to the enemy king. The make's own-king test then fails
            // too, unless the mover has a second king (a set-up position)
            // and the test looks at the other one.
            if ((king_attacks_i[to] & filter.king_bit) != 0) return false;
            break;
        }
        case bishop:
            if ((filter.diagonal & to_bit) != 0) return false;
            break;
        case rook:
            if ((filter.orthogonal & to_bit) != 0) return false;
            break;
        case queen:
            if (((filter.orthogonal | filter.diagonal) & to_bit) != 0) return false;
            break;
        default:
            return false;
    }
    // Discovered check.
    return (filter.discovering & set_mask_i[from]) == 0;
}

}  // namespace move::search_steps
