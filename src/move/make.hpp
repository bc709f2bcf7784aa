// The search's make and unmake on the one global position: castling, en
// passant, promotion to a queen, castling rights and the incremental key.
// Both read the en-passant square, castle flags and quiescence flag of the
// current search node and never write them; the new values come back in the
// move_result for the child node.
#pragma once

#include <cstdint>

#include "common/types.hpp"
#include "move/node.hpp"

namespace move {

// Every make of the search, of capture scoring and of the mate test's trials
// adds one; the game make does not.
extern std::uint64_t nb_moves_made;

// Makes the pseudo-legal move from -> to for side (1 or -1, the colour of the
// piece on from). legal is false when the mover's king is attacked after the
// move, or, in a quiescence node with test_only false, when a non-capture
// gives no check. The move stays made either way: the caller unmakes it.
move_result do_move(const search_node& node, square from, square to, color side, bool test_only);

// Takes back the most recent make of the same node: from, to and side as given
// to the make, captured and promoted as it returned them.
void undo_move(const search_node& node, square from, square to, color side,
               piece_code captured, bool promoted);

// The board and key work of one castling move and its inverse: king and rook
// codes and squares of one of the four castlings, side the mover's colour.
void do_castle(square king_from, square king_to, square rook_from, square rook_to,
               piece_code king, piece_code rook, color side);
void undo_castle(square king_from, square king_to, square rook_from, square rook_to,
                 piece_code king, piece_code rook, color side);

namespace detail {
// The square of the pawn that an en-passant capture by side onto to takes.
inline square ep_victim(square to, color side) {
    constexpr square rank_size = 8;
    return side == bitboards::white ? to - rank_size : to + rank_size;
}

// The board, key and rights work shared by the search's make and the game
// make: makes the move with ep_square and castle_flags as the position's
// values, ORs the castled bit into the new flags when mark_castled is set, and
// sets legal to "the mover's king is not attacked". Counts nothing.
move_result make_on_board(square from, square to, color side, std::int32_t ep_square,
                          castle_flags_t castle_flags, bool mark_castled);

// The piece and occupancy boards' part of the make of the non-castling move
// from -> to for side: everything that the in-check test reads, without
// chess_board, the colour boards, the key and the rights. Its own inverse, so
// the mate test's trials toggle, test the king and toggle back.
void toggle_piece_boards(square from, square to, color side, std::int32_t ep_square);

// The castling moves, recognised by (from, to, king code) alone.
struct castling_move {
    square king_from, king_to, rook_from, rook_to;
    piece_code king, rook;
    castle_flags_t castled_bit;
};
inline constexpr castling_move castling_moves[] = {
    {4, 2, 0, 3, bitboards::king, bitboards::rook, castling::white_castled_queen},
    {4, 6, 7, 5, bitboards::king, bitboards::rook, castling::white_castled_king},
    {60, 58, 56, 59, bitboards::black_bit + bitboards::king, bitboards::black_bit + bitboards::rook,
     castling::black_castled_queen},
    {60, 62, 63, 61, bitboards::black_bit + bitboards::king, bitboards::black_bit + bitboards::rook,
     castling::black_castled_king},
};

// The castling move for (from, to, piece), or nullptr when it is none.
inline const castling_move* find_castling(square from, square to, piece_code piece) {
    constexpr piece_code kind_bits = 0x07;
    if ((piece & kind_bits) != bitboards::king) return nullptr;
    for (const castling_move& c : castling_moves) {
        if (from == c.king_from && to == c.king_to && piece == c.king) return &c;
    }
    return nullptr;
}
}  // namespace detail

}  // namespace move
