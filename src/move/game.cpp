// The game make: the search's make without a node, without castled bits and
// without counting, refusing moves that would corrupt the position.
#include "move/game.hpp"

#include "board/bitboards.hpp"
#include "move/make.hpp"

namespace move {

namespace {

using namespace bitboards;

constexpr square last_square = 63;

inline bool on_board(square s) { return s >= 0 && s <= last_square; }

inline bool holds_piece_of(square s, color side) {
    const piece_code piece = chess_board[s];
    return piece != empty && piece_color(piece) == side;
}

// A move that the position cannot take without corrupting its boards.
bool refused(square from, square to, color side) {
    if (side != white && side != black) return true;
    if (!on_board(from) || !on_board(to) || from == to) return true;
    if (!holds_piece_of(from, side) || holds_piece_of(to, side)) return true;
    if (const detail::castling_move* c = detail::find_castling(from, to, chess_board[from])) {
        return chess_board[c->rook_from] != c->rook || chess_board[c->king_to] != empty ||
               chess_board[c->rook_to] != empty;
    }
    return false;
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
    return detail::make_on_board(from, to, side, ep_square, castle_flags, false);
}

}  // namespace move
