// Pseudo-legal move generation into a search node's three scored lists, and
// the in-check test.
//
// gen_moves_local (normal mode) takes the pieces of one kind of one side and
// appends, from square by from square (lowest first):
//   - every capture, made, kept only when legal, scored from the mover's view
//     (material difference, or the exchange evaluation) and unmade: a score of
//     0 or more goes to good_list, below 0 to bad_list;
//   - every non-capture, unmade and untested, with score 0 to quiet_list;
//   - for the king outside quiescence nodes, the castlings that the node's
//     rights and the board allow (king and rook at home, the squares between
//     them empty, the king's three squares not attacked), to good_list, queen
//     side first.
// The position and key are on exit as on entry; nb_moves_made grows by one per
// capture made. An append to a full list (move_list_capacity) is dropped.
// The mate test's test-only mode lives with the mate test.
#pragma once

#include <array>

#include "board/bitboards.hpp"
#include "common/types.hpp"
#include "move/node.hpp"

namespace move {

// One generation run. kind is the White code of the kind (1 pawn, 2 knight,
// 3 king, 5 bishop, 6 rook, 7 queen); pieces the squares of side's pieces of
// that kind.
void gen_moves_local(search_node& node, bitboard pieces, piece_code kind, color side);

// The generation step of a node: one run per kind of side, in the order pawn,
// knight, bishop, rook, queen, king. The caller sets the list counts first
// (1, 0, 0 in the search).
void gen_node_moves(search_node& node, color side);

namespace detail {
// The rank and file (ortho) and the two diagonals (diag) through each
// square, the square itself left out: what a slider sees on the empty board.
struct empty_board_lines {
    std::array<bitboard, bitboards::board_squares> ortho{};
    std::array<bitboard, bitboards::board_squares> diag{};
};

constexpr empty_board_lines build_empty_board_lines() {
    constexpr int files = 8;
    empty_board_lines lines;
    for (int s = 0; s < bitboards::board_squares; ++s) {
        for (int t = 0; t < bitboards::board_squares; ++t) {
            if (t == s) continue;
            const int rank_step = t / files - s / files;
            const int file_step = t % files - s % files;
            const bitboard bit = bitboard{1} << t;
            if (rank_step == 0 || file_step == 0) lines.ortho[s] |= bit;
            if (rank_step == file_step || rank_step == -file_step) lines.diag[s] |= bit;
        }
    }
    return lines;
}

// Small and dense: the first slider test of every attack test reads it.
inline constexpr empty_board_lines empty_lines = build_empty_board_lines();

// True when the generator of this node lists from -> to as a castling of
// side: never in a quiescence node, else with the right, king and rook at
// home, the squares between them empty and the king's squares not attacked.
bool castling_listed(const search_node& node, square from, square to, color side);

// True when a piece of the colour whose boards are given attacks s. The same
// sets as bitboards::white_attacks_to / black_attacks_to, tested leapers
// first, and a slider line looked up only when a slider of the colour stands
// on it on the empty board.
inline bool square_attacked(square s, const std::array<bitboard, bitboards::board_squares>& own_pawn_attacks,
                            bitboard pawns, bitboard knights, bitboard king, bitboard ortho_movers,
                            bitboard diag_movers) {
    using namespace bitboards;
    if (((own_pawn_attacks[s] & pawns) | (knight_attacks_i[s] & knights) |
         (king_attacks_i[s] & king)) != 0) {
        return true;
    }
    if ((empty_lines.ortho[s] & ortho_movers) != 0 && (ortho_attacks(s) & ortho_movers) != 0) {
        return true;
    }
    return (empty_lines.diag[s] & diag_movers) != 0 && (diag_attacks(s) & diag_movers) != 0;
}
}  // namespace detail

// True when side's king is attacked (side 1 White, any other value Black).
// White's king is the lowest bit of its board, Black's the highest.
inline bool is_in_check(color side) {
    using namespace bitboards;
    if (side == white) {
        return detail::square_attacked(bitscan::first_one(white_kings_i), white_pawn_attacks_i,
                                       black_pawns_i, black_knights_i, black_kings_i,
                                       black_rooks_i | black_queens_i,
                                       black_bishops_i | black_queens_i);
    }
    return detail::square_attacked(bitscan::last_one(black_kings_i), black_pawn_attacks_i,
                                   white_pawns_i, white_knights_i, white_kings_i,
                                   white_rooks_i | white_queens_i,
                                   white_bishops_i | white_queens_i);
}

// The target squares of one piece of kind on from for side: captures (the
// en-passant square included for a pawn when ep_square is not -1) and quiet
// moves (a pawn's double step only when its single step is free). Castling is
// not included.
struct target_sets {
    bitboard captures = 0;
    bitboard quiet = 0;
};
target_sets targets_of(square from, piece_code kind, color side, std::int32_t ep_square);

}  // namespace move
