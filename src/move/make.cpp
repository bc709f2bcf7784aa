// The search's make and unmake: every change is an XOR toggle on the piece,
// colour, occupancy and rotated boards plus the Zobrist terms of the squares
// that change, so the unmake applies the same toggles again and writes back
// the board array.
#include "move/make.hpp"

#include <cstddef>
#include <cstring>

#include "board/bitboards.hpp"
#include "board/bitscan.hpp"
#include "hash/table.hpp"
#include "move/generate.hpp"

namespace move {

std::uint64_t nb_moves_made = 0;

namespace {

using namespace bitboards;

constexpr square rank_size = 8;
constexpr square double_step = 16;
constexpr square last_rank = 7;
constexpr square first_rank = 0;

// The four corners and the kings' home squares, for the rights table.
constexpr square a1 = 0, e1 = 4, h1 = 7, a8 = 56, e8 = 60, h8 = 63;

// Builds a move_result from two whole words: filled field by field, the
// compiler stored single bytes and reloaded them as one word for the return
// registers, a store-forwarding stall on every make.
static_assert(sizeof(move_result) == 12 && offsetof(move_result, captured) == 0 &&
              offsetof(move_result, promoted) == 1 && offsetof(move_result, ep_square) == 4 &&
              offsetof(move_result, legal) == 8 && offsetof(move_result, castle_flags) == 9);
inline move_result pack_result(piece_code captured, bool promoted, std::int32_t ep_square, bool legal,
                               castle_flags_t flags) {
    constexpr int byte_bits = 8;
    constexpr int word_bits = 32;
    const std::uint64_t low = static_cast<std::uint64_t>(captured) |
                              (static_cast<std::uint64_t>(promoted) << byte_bits) |
                              (static_cast<std::uint64_t>(static_cast<std::uint32_t>(ep_square))
                               << word_bits);
    const std::uint32_t high =
        static_cast<std::uint32_t>(legal) | (static_cast<std::uint32_t>(flags) << byte_bits);
    move_result result;
    auto* const bytes = reinterpret_cast<unsigned char*>(&result);
    std::memcpy(bytes, &low, sizeof low);
    std::memcpy(bytes + sizeof low, &high, sizeof high);
    return result;
}

inline color normalised(color side) { return side == white ? white : black; }

// Flips the occupancy of s in all_pieces_i and the three rotated boards.
inline void toggle_occupancy(square s) {
    all_pieces_i ^= set_mask_i[s];
    all_pieces_90_i ^= set_mask_90_i[s];
    all_pieces_45r_i ^= set_mask_45r_i[s];
    all_pieces_45l_i ^= set_mask_45l_i[s];
}

inline bool is_pawn(piece_code piece) { return piece == pawn || piece == black_pawn; }

// The en-passant capture's board work; its own inverse.
inline void toggle_en_passant(square from, square to, square victim, piece_code pawn_code,
                              piece_code captured, color side) {
    const bitboard from_to = set_mask_i[from] | set_mask_i[to];
    *all_boards[pawn_code] ^= from_to;
    *all_boards[captured] ^= set_mask_i[victim];
    *all_color_boards[side] ^= from_to;
    *all_color_boards[-side] ^= set_mask_i[victim];
    toggle_occupancy(from);
    toggle_occupancy(to);
    toggle_occupancy(victim);
    z_i ^= z_p[from][pawn_code] ^ z_p[to][pawn_code] ^ z_p[victim][captured] ^ z_c;
}

// Steps 4.4 to 4.6 of an ordinary move: colour, occupancy and captured-piece
// boards and, unless promoted, the key. Its own inverse.
inline void toggle_ordinary_tail(square from, square to, color side, piece_code piece,
                                 piece_code captured, bool promoted) {
    *all_color_boards[side] ^= set_mask_i[from] | set_mask_i[to];
    if (captured == empty) {
        toggle_occupancy(from);
        toggle_occupancy(to);
        if (!promoted) z_i ^= z_p[from][piece] ^ z_p[to][piece] ^ z_c;
    } else {
        toggle_occupancy(from);
        if (!promoted) z_i ^= z_p[from][piece] ^ z_p[to][piece] ^ z_p[to][captured] ^ z_c;
        *all_boards[captured] ^= set_mask_i[to];
        *all_color_boards[-side] ^= set_mask_i[to];
    }
}

// Promotion boards and key terms (captured piece on to included); its own inverse.
inline void toggle_promotion(square from, square to, color side, piece_code captured) {
    const piece_code pawn_code = side == white ? pawn : black_pawn;
    const piece_code queen_code = side == white ? queen : black_queen;
    *all_boards[pawn_code] ^= set_mask_i[from];
    *all_boards[queen_code] ^= set_mask_i[to];
    z_i ^= z_p[from][pawn_code] ^ z_p[to][queen_code] ^ z_c;
    if (captured != empty) z_i ^= z_p[to][captured];
}

inline bool promotes(piece_code piece, square to) {
    return (piece == pawn && to / rank_size == last_rank) ||
           (piece == black_pawn && to / rank_size == first_rank);
}

// Clears the rights that a move from -> to by side takes away.
inline castle_flags_t clear_rights(castle_flags_t flags, square from, square to, color side) {
    if ((flags & castling::rights_mask) == 0) return flags;
    if (side == white) {
        if (from == a1 || from == e1) flags &= ~castling::white_queen_side;
        if (from == h1 || from == e1) flags &= ~castling::white_king_side;
        if (to == a8) flags &= ~castling::black_queen_side;
        if (to == h8) flags &= ~castling::black_king_side;
    } else {
        if (from == a8 || from == e8) flags &= ~castling::black_queen_side;
        if (from == h8 || from == e8) flags &= ~castling::black_king_side;
        if (to == a1) flags &= ~castling::white_queen_side;
        if (to == h1) flags &= ~castling::white_king_side;
    }
    return static_cast<castle_flags_t>(flags);
}

}  // namespace

void do_castle(square king_from, square king_to, square rook_from, square rook_to, piece_code king,
               piece_code rook, color side) {
    side = normalised(side);
    chess_board[king_from] = empty;
    chess_board[king_to] = king;
    chess_board[rook_from] = empty;
    chess_board[rook_to] = rook;
    const bitboard king_squares = set_mask_i[king_from] | set_mask_i[king_to];
    const bitboard rook_squares = set_mask_i[rook_from] | set_mask_i[rook_to];
    *all_boards[king] ^= king_squares;
    *all_boards[rook] ^= rook_squares;
    *all_color_boards[side] ^= king_squares | rook_squares;
    toggle_occupancy(king_from);
    toggle_occupancy(king_to);
    toggle_occupancy(rook_from);
    toggle_occupancy(rook_to);
    z_i ^= z_p[king_from][king] ^ z_p[king_to][king] ^ z_p[rook_from][rook] ^ z_p[rook_to][rook] ^ z_c;
}

// The toggles are symmetric in each piece's two squares: the unmake is the
// make from the target squares back to the home squares.
void undo_castle(square king_from, square king_to, square rook_from, square rook_to, piece_code king,
                 piece_code rook, color side) {
    do_castle(king_to, king_from, rook_to, rook_from, king, rook, side);
}

namespace {

// The make's board, key and rights work; legal is "the mover's king is not
// attacked". Always inlined, so that its fields stay scalars until the one
// pack at the end.
[[gnu::always_inline]] inline move_result make_core(square from, square to, color side,
                                                std::int32_t ep_square,
                                                castle_flags_t castle_flags, bool mark_castled,
                                                bool must_check) {
    side = normalised(side);
    piece_code captured = empty;
    bool promoted = false;
    std::int32_t new_ep_square = no_square;
    castle_flags_t flags = castle_flags;
    const piece_code piece = chess_board[from];

    if (const detail::castling_move* c = detail::find_castling(from, to, piece)) {
        do_castle(c->king_from, c->king_to, c->rook_from, c->rook_to, c->king, c->rook, side);
        if (mark_castled) flags |= c->castled_bit;
    } else if (to == ep_square && is_pawn(piece)) {
        const square victim = detail::ep_victim(to, side);
        captured = side == white ? black_pawn : pawn;
        chess_board[from] = empty;
        chess_board[to] = piece;
        chess_board[victim] = empty;
        toggle_en_passant(from, to, victim, piece, captured, side);
    } else {
        captured = chess_board[to];
        chess_board[from] = empty;
        if (promotes(piece, to)) {
            chess_board[to] = side == white ? queen : black_queen;
            toggle_promotion(from, to, side, captured);
            promoted = true;
        } else {
            chess_board[to] = piece;
            *all_boards[piece] ^= set_mask_i[from] | set_mask_i[to];
        }
        toggle_ordinary_tail(from, to, side, piece, captured, promoted);
        if (piece == pawn && to - from == double_step) new_ep_square = to - rank_size;
        if (piece == black_pawn && from - to == double_step) new_ep_square = to + rank_size;
    }

    bool legal = !is_in_check(side);
    // Quiescence: a non-capture (castling and quiet promotion included) must give check.
    if (legal && must_check && captured == empty) legal = is_in_check(-side);
    flags = clear_rights(flags, from, to, side);
    return pack_result(captured, promoted, new_ep_square, legal, flags);
}

}  // namespace

namespace detail {

move_result make_on_board(square from, square to, color side, std::int32_t ep_square,
                          castle_flags_t castle_flags, bool mark_castled) {
    return make_core(from, to, side, ep_square, castle_flags, mark_castled, false);
}

void toggle_piece_boards(square from, square to, color side, std::int32_t ep_square) {
    side = normalised(side);
    const piece_code piece = chess_board[from];
    if (to == ep_square && is_pawn(piece)) {
        const square victim = detail::ep_victim(to, side);
        *all_boards[piece] ^= set_mask_i[from] | set_mask_i[to];
        *all_boards[side == white ? black_pawn : pawn] ^= set_mask_i[victim];
        toggle_occupancy(from);
        toggle_occupancy(to);
        toggle_occupancy(victim);
        return;
    }
    if (promotes(piece, to)) {
        *all_boards[side == white ? pawn : black_pawn] ^= set_mask_i[from];
        *all_boards[side == white ? queen : black_queen] ^= set_mask_i[to];
    } else {
        *all_boards[piece] ^= set_mask_i[from] | set_mask_i[to];
    }
    toggle_occupancy(from);
    const piece_code captured = chess_board[to];
    if (captured == empty) {
        toggle_occupancy(to);
    } else {
        *all_boards[captured] ^= set_mask_i[to];
    }
}

}  // namespace detail

move_result do_move(const search_node& node, square from, square to, color side, bool test_only) {
    ++nb_moves_made;
    const move_result made = make_core(from, to, side, node.ep_square, node.castle_flags, true,
                                       node.quiescence && !test_only);
    // The child node probes the table slot of the new key first thing: start
    // loading it now, while the search still works on the move.
    hash::prefetch_slot(z_i);
    return made;
}

void undo_move(const search_node& node, square from, square to, color side, piece_code captured,
               bool promoted) {
    side = normalised(side);
    const piece_code piece = chess_board[to];

    if (const detail::castling_move* c = detail::find_castling(from, to, piece)) {
        undo_castle(c->king_from, c->king_to, c->rook_from, c->rook_to, c->king, c->rook, side);
        return;
    }
    if (to == node.ep_square && is_pawn(piece)) {
        const square victim = detail::ep_victim(to, side);
        chess_board[from] = piece;
        chess_board[to] = empty;
        chess_board[victim] = captured;
        toggle_en_passant(from, to, victim, piece, captured, side);
        return;
    }
    chess_board[to] = captured;
    if (promoted) {
        chess_board[from] = side == white ? pawn : black_pawn;
        toggle_promotion(from, to, side, captured);
    } else {
        chess_board[from] = piece;
        *all_boards[piece] ^= set_mask_i[from] | set_mask_i[to];
    }
    toggle_ordinary_tail(from, to, side, piece, captured, promoted);
}

}  // namespace move
