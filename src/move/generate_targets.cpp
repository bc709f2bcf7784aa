// Target squares of one piece, from the precomputed leaper and pawn tables
// and the rotated-bitboard slider lookups on the current occupancy.
#include "board/bitboards.hpp"
#include "move/generate.hpp"

namespace move {

target_sets targets_of(square from, piece_code kind, color side, std::int32_t ep_square) {
    using namespace bitboards;
    const bool white_moves = side == white;
    const bitboard enemy = white_moves ? black_pieces_i : white_pieces_i;
    const bitboard free_squares = ~all_pieces_i;
    target_sets targets;

    if (kind == pawn) {
        const bool has_ep = ep_square >= 0 && ep_square < board_squares;
        const bitboard ep_bit = has_ep ? set_mask_i[ep_square] : 0;
        const auto& attacks = white_moves ? white_pawn_attacks_i : black_pawn_attacks_i;
        const auto& moves1 = white_moves ? white_pawn_moves1_i : black_pawn_moves1_i;
        const auto& moves2 = white_moves ? white_pawn_moves2_i : black_pawn_moves2_i;
        targets.captures = attacks[from] & (enemy | ep_bit);
        targets.quiet = moves1[from] & free_squares;
        // The double step needs the single step's square free.
        if (targets.quiet != 0) targets.quiet |= moves2[from] & free_squares;
        return targets;
    }

    bitboard reach = 0;
    if (kind == knight) {
        reach = knight_attacks_i[from];
    } else if (kind == king) {
        reach = king_attacks_i[from];
    } else if (sliding_mover(kind)) {
        if (rook_mover(kind)) reach |= ortho_attacks(from);
        if (bishop_mover(kind)) reach |= diag_attacks(from);
    }
    targets.captures = reach & enemy;
    targets.quiet = reach & free_squares;
    return targets;
}

}  // namespace move
