// Move ordering of a search node and the check that a transposition-table
// move is one the node could have generated. Position keys leave out the
// castling rights and the en-passant square, so a stored move can be
// impossible in a transposed position; it is tried only when it fits.
#include <algorithm>

#include "board/bitboards.hpp"
#include "move/generate.hpp"
#include "move/search.hpp"

namespace move::search_steps {

namespace {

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
    const color mover = white_moves ? bitboards::white : bitboards::black;
    // A castling that the generator would not list falls through: the king's
    // targets never lie two files away.
    if (kind == bitboards::king && detail::castling_listed(node, from, to, mover)) return true;
    const target_sets targets = targets_of(from, kind, mover, node.ep_square);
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
