// The game make: the search's make without a node, without castled bits and
// without counting, refusing moves that would corrupt the position or take a
// king. User moves need not follow the rules of piece movement, so the
// en-passant square is checked on the way in and on the way out: the
// search's make trusts it.
#include "move/game.hpp"

#include "board/bitboards.hpp"
#include "move/make.hpp"

namespace move {

namespace {

using namespace bitboards;

constexpr square last_square = 63;
constexpr square rank_size = 8;
constexpr square first_rank = 0;
constexpr square last_rank = 7;

inline bool on_board(square s) { return s >= 0 && s <= last_square; }

inline bool holds_piece_of(square s, color side) {
    const piece_code piece = chess_board[s];
    return piece != empty && piece_color(piece) == side;
}

inline bool holds_king(square s) {
    return chess_board[s] == white_king || chess_board[s] == black_king;
}

// A move that the position cannot take without corrupting its boards, or
// that would leave a side without its king (a piece of a user move that
// breaks the rules of movement can land on the enemy king).
bool refused(square from, square to, color side) {
    if (side != white && side != black) return true;
    if (!on_board(from) || !on_board(to) || from == to) return true;
    if (!holds_piece_of(from, side) || holds_piece_of(to, side) || holds_king(to)) return true;
    if (const detail::castling_move* c = detail::find_castling(from, to, chess_board[from])) {
        return chess_board[c->rook_from] != c->rook || chess_board[c->king_to] != empty ||
               chess_board[c->rook_to] != empty;
    }
    return false;
}

// ep_square can be taken en passant by side: an empty square off the first and
// last ranks with an enemy pawn behind it. Any other square would make a
// pawn capture onto it remove a piece that is not there.
bool en_passant_usable(std::int32_t ep_square, color side) {
    if (!on_board(ep_square)) return false;
    const square rank = ep_square / rank_size;
    if (rank == first_rank || rank == last_rank || chess_board[ep_square] != empty) return false;
    const piece_code enemy_pawn = side == white ? black_pawn : white_pawn;
    return chess_board[detail::ep_victim(ep_square, side)] == enemy_pawn;
}

}  // namespace

move_result really_do_move(square from, square to, color side, castle_flags_t castle_flags,
                           std::int32_t ep_square) {
    if (refused(from, to, side)) {
        move_result result;
        result.legal = false;
        result.castle_flags = castle_flags;
        result.ep_square = ep_square;
        return result;
    }
    const std::int32_t usable_ep = en_passant_usable(ep_square, side) ? ep_square : no_square;
    move_result made = detail::make_on_board(from, to, side, usable_ep, castle_flags, false);
    // A pawn that jumped over a piece, or onto the last rank, leaves nothing
    // to take en passant.
    if (!en_passant_usable(made.ep_square, -side)) made.ep_square = no_square;
    return made;
}

}  // namespace move
