// Move ordering of a search node and the check that a transposition-table
// move is one the node could have generated. Position keys leave out the
// castling rights and the en-passant square, so a stored move can be
// impossible in a transposed position; it is tried only when it fits.
#include <algorithm>
#include <array>

#include "board/bitboards.hpp"
#include "move/generate.hpp"
#include "move/search.hpp"

namespace move::search_steps {

namespace {

// One castling as the generator lists it: the king's two squares, the rook's
// corner, the right, the squares that must be empty and those the opponent
// must not attack (the king's own included).
struct castling_rule {
    square king_from;
    square king_to;
    square rook_home;
    castle_flags_t right;
    std::array<square, 3> must_be_empty;
    int empty_count;
    std::array<square, 3> must_be_safe;
};

constexpr std::array<castling_rule, 4> castling_rules = {{
    {4, 2, 0, castling::white_queen_side, {1, 2, 3}, 3, {4, 3, 2}},
    {4, 6, 7, castling::white_king_side, {5, 6, 0}, 2, {4, 5, 6}},
    {60, 58, 56, castling::black_queen_side, {57, 58, 59}, 3, {60, 59, 58}},
    {60, 62, 63, castling::black_king_side, {61, 62, 0}, 2, {60, 61, 62}},
}};

// The rule of from -> to when it is a castling of side's king, else null.
const castling_rule* castling_of(square from, square to, bool white_moves) {
    for (const castling_rule& rule : castling_rules) {
        const bool rule_is_white = rule.king_from == 4;
        if (rule_is_white == white_moves && rule.king_from == from && rule.king_to == to) {
            return &rule;
        }
    }
    return nullptr;
}

bool castling_allowed(const search_node& node, const castling_rule& rule, bool white_moves) {
    if (node.quiescence || (node.castle_flags & rule.right) == 0) return false;
    // As the generator: the side's rook must stand on its corner.
    const piece_code own_rook =
        white_moves ? bitboards::white_rook : bitboards::black_rook;
    if (bitboards::chess_board[rule.rook_home] != own_rook) return false;
    for (int k = 0; k < rule.empty_count; ++k) {
        if (bitboards::chess_board[rule.must_be_empty[k]] != bitboards::empty) return false;
    }
    for (const square s : rule.must_be_safe) {
        const bitboard attackers =
            white_moves ? bitboards::black_attacks_to(s) : bitboards::white_attacks_to(s);
        if (attackers != 0) return false;
    }
    return true;
}

constexpr piece_code kind_mask = 0x07;

}  // namespace

bool hash_move_fits(const search_node& node, square from, square to, color side) {
    if (from < 0 || from >= bitboards::board_squares || to < 0 || to >= bitboards::board_squares ||
        from == to) {
        return false;
    }
    const bool white_moves = side == bitboards::white;
    const piece_code piece = bitboards::chess_board[from];
    if (piece == bitboards::empty) return false;
    if ((bitboards::piece_color(piece) == bitboards::white) != white_moves) return false;
    const bitboard to_bit = bitboards::set_mask_i[to];
    const bitboard own = white_moves ? bitboards::white_pieces_i : bitboards::black_pieces_i;
    if ((own & to_bit) != 0) return false;

    const piece_code kind = piece & kind_mask;
    if (kind == bitboards::king) {
        if (const castling_rule* rule = castling_of(from, to, white_moves)) {
            return castling_allowed(node, *rule, white_moves);
        }
    }
    const target_sets targets =
        targets_of(from, kind, white_moves ? bitboards::white : bitboards::black, node.ep_square);
    return ((targets.captures | targets.quiet) & to_bit) != 0;
}

void order_moves(search_node& node, std::int32_t& first_index, square hash_from, square hash_to) {
    move_list& good = node.good_list;

    // Slots 1.. by score, best first; equal scores keep generation order
    // (the same result as a bubble sort that swaps only on a strictly
    // smaller left score).
    for (std::int32_t k = 2; k < good.count; ++k) {
        const move_entry entry = good.entries[k];
        std::int32_t j = k - 1;
        while (j >= 1 && good.entries[j].score < entry.score) {
            good.entries[j + 1] = good.entries[j];
            --j;
        }
        good.entries[j + 1] = entry;
    }

    // Quiet moves, then bad captures, behind the good ones, as generated.
    for (const move_list* tail : {&node.quiet_list, &node.bad_list}) {
        const std::int32_t room = move_list_capacity - good.count;
        const std::int32_t n = std::max(0, std::min(tail->count, room));
        std::copy_n(tail->entries.begin(), n, good.entries.begin() + good.count);
        good.count += n;
    }

    // The hash move was searched before generation: blank its copy.
    if (first_index == 0) {
        for (std::int32_t k = 1; k < good.count; ++k) {
            if (good.entries[k].from == hash_from && good.entries[k].to == hash_to) {
                good.entries[k].from = no_square;
                first_index = 1;
                break;
            }
        }
    }
}

}  // namespace move::search_steps
