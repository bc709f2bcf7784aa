// Normal-mode generation into the node's lists: captures made, tested and
// scored (material difference or exchange evaluation), quiet moves listed
// untested, castling listed when the rights and the board allow it.
#include "move/generate.hpp"

#include <array>

#include "board/bitboards.hpp"
#include "board/bitscan.hpp"
#include "eval/eval.hpp"
#include "move/make.hpp"

namespace move {

namespace {

using namespace bitboards;

// Appends unless the list is full.
inline void append(move_list& list, square from, square to, std::int32_t score) {
    if (list.count >= 0 && list.count < move_list_capacity) {
        list.entries[list.count] = move_entry{from, to, score};
        ++list.count;
    }
}

// The capture just made, scored from the mover's view: the material
// difference when the captured piece is worth more than what now stands on
// to, else the captured value less what the opponent wins back by exchange.
inline std::int32_t capture_score(square to, piece_code captured, color side) {
    const std::int32_t taken = piece_value[captured];
    const std::int32_t trade_sum = taken + piece_value[chess_board[to]];
    if (side == white) {
        if (trade_sum < 0) return -trade_sum;
        return -(eval::see(black) + taken);
    }
    if (trade_sum > 0) return trade_sum;
    return eval::see(white) + taken;
}

// One castling: its right, the squares that must be empty, the king squares
// that must not be attacked, the rook's home, and the entry.
struct castling_rule {
    castle_flags_t right;
    std::array<square, 3> must_be_empty;
    int empty_count;
    std::array<square, 3> must_be_safe;
    square king_home;
    square rook_home;
    piece_code king_code;
    piece_code rook_code;
    square king_to;
};

constexpr std::array<castling_rule, 2> white_castlings = {{
    {castling::white_queen_side, {1, 2, 3}, 3, {4, 3, 2}, 4, 0, king, rook, 2},
    {castling::white_king_side, {5, 6, 0}, 2, {4, 5, 6}, 4, 7, king, rook, 6},
}};
constexpr std::array<castling_rule, 2> black_castlings = {{
    {castling::black_queen_side, {57, 58, 59}, 3, {60, 59, 58}, 60, 56, black_bit + king,
     black_bit + rook, 58},
    {castling::black_king_side, {61, 62, 0}, 2, {60, 61, 62}, 60, 63, black_bit + king,
     black_bit + rook, 62},
}};

inline bool attacked_by_opponent(square s, color side) {
    return side == white ? black_attacks_to(s) != 0 : white_attacks_to(s) != 0;
}

bool castling_allowed(const castling_rule& rule, castle_flags_t flags, color side) {
    if ((flags & rule.right) == 0) return false;
    // Only a king and a rook at home can castle, whatever a set-up's rights say.
    if (chess_board[rule.king_home] != rule.king_code ||
        chess_board[rule.rook_home] != rule.rook_code) {
        return false;
    }
    for (int i = 0; i < rule.empty_count; ++i) {
        if (chess_board[rule.must_be_empty[i]] != empty) return false;
    }
    for (const square s : rule.must_be_safe) {
        if (attacked_by_opponent(s, side)) return false;
    }
    return true;
}

void gen_castlings(search_node& node, color side) {
    const auto& rules = side == white ? white_castlings : black_castlings;
    for (const castling_rule& rule : rules) {
        if (castling_allowed(rule, node.castle_flags, side)) {
            append(node.good_list, rule.king_home, rule.king_to, 0);
        }
    }
}

}  // namespace

namespace detail {

bool castling_listed(const search_node& node, square from, square to, color side) {
    if (node.quiescence) return false;
    const auto& rules = side == white ? white_castlings : black_castlings;
    for (const castling_rule& rule : rules) {
        if (rule.king_home == from && rule.king_to == to) {
            return castling_allowed(rule, node.castle_flags, side);
        }
    }
    return false;
}

}  // namespace detail

void gen_moves_local(search_node& node, bitboard pieces, piece_code kind, color side) {
    // Any side value but White generates Black's moves.
    side = side == white ? white : black;
    while (pieces != 0) {
        const square from = bitscan::first_one(pieces);
        pieces &= pieces - 1;
        // Computed once: every capture is unmade before the next one.
        const target_sets targets = targets_of(from, kind, side, node.ep_square);

        bitboard captures = targets.captures;
        while (captures != 0) {
            const square to = bitscan::first_one(captures);
            captures &= captures - 1;
            const move_result made = do_move(node, from, to, side, false);
            if (made.legal) {
                const std::int32_t score = capture_score(to, made.captured, side);
                append(score >= 0 ? node.good_list : node.bad_list, from, to, score);
            }
            undo_move(node, from, to, side, made.captured, made.promoted);
        }

        for (bitboard quiet = targets.quiet; quiet != 0; quiet &= quiet - 1) {
            append(node.quiet_list, from, bitscan::first_one(quiet), 0);
        }

        if (kind == king && !node.quiescence) gen_castlings(node, side);
    }
}

void gen_node_moves(search_node& node, color side) {
    const bool white_moves = side == white;
    gen_moves_local(node, white_moves ? white_pawns_i : black_pawns_i, pawn, side);
    gen_moves_local(node, white_moves ? white_knights_i : black_knights_i, knight, side);
    gen_moves_local(node, white_moves ? white_bishops_i : black_bishops_i, bishop, side);
    gen_moves_local(node, white_moves ? white_rooks_i : black_rooks_i, rook, side);
    gen_moves_local(node, white_moves ? white_queens_i : black_queens_i, queen, side);
    gen_moves_local(node, white_moves ? white_kings_i : black_kings_i, king, side);
}

}  // namespace move
