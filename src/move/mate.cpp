// The mate test: the in-check gate, then the side's moves tried kind by kind
// (pawn, knight, bishop, rook, queen, king) until one leaves the king safe.
#include "move/mate.hpp"

#include <array>

#include "board/bitboards.hpp"
#include "board/bitscan.hpp"
#include "move/generate.hpp"
#include "move/make.hpp"
#include "platform/deadline.hpp"

namespace move {

namespace {

// The order in which the kinds are tried.
constexpr std::array<piece_code, 6> trial_kinds = {
    bitboards::pawn, bitboards::knight, bitboards::bishop,
    bitboards::rook, bitboards::queen,  bitboards::king};

// One trial: tells whether the make of from -> to in test mode would find the
// move legal (the mover's king not attacked), and counts it as a make. Only
// the boards that the king test reads are changed, and toggled back before
// the answer; a castling move (never among the trials' targets) would take
// the whole make and unmake.
inline bool legal_trial(const search_node& node, square from, square to, color side) {
    if (detail::find_castling(from, to, bitboards::chess_board[from]) != nullptr) {
        const move_result made = do_move(node, from, to, side, true);
        undo_move(node, from, to, side, made.captured, made.promoted);
        return made.legal;
    }
    ++nb_moves_made;
    detail::toggle_piece_boards(from, to, side, node.ep_square);
    const bool legal = !is_in_check(side);
    detail::toggle_piece_boards(from, to, side, node.ep_square);
    return legal;
}

// Tries the targets of one set, lowest first; true at the first legal one.
inline bool try_targets(const search_node& node, square from, bitboard targets, color side) {
    while (targets != 0) {
        const square to = bitscan::first_one(targets);
        if (legal_trial(node, from, to, side)) return true;
        targets &= targets - 1;
    }
    return false;
}

}  // namespace

bool gen_moves_local_test_only(const search_node& node, bitboard pieces, piece_code kind,
                               color side) {
    while (pieces != 0) {
        const square from = bitscan::first_one(pieces);
        pieces &= pieces - 1;
        // Formed once per square: every trial leaves the position as found.
        const target_sets targets = targets_of(from, kind, side, node.ep_square);
        if (try_targets(node, from, targets.captures, side)) return true;
        if (try_targets(node, from, targets.quiet, side)) return true;
    }
    return false;
}

bool checkmated(const search_node& node, color side) {
    // The trials take exactly 1 or -1, whatever value names Black here.
    const color mover = side == bitboards::white ? bitboards::white : bitboards::black;
    return checkmated(node, mover, is_in_check(mover));
}

bool checkmated(const search_node& node, color side, bool in_check) {
    if (!in_check) return false;
    const color mover = side == bitboards::white ? bitboards::white : bitboards::black;

    const piece_code colour_bit = mover == bitboards::white ? 0 : bitboards::black_bit;
    for (const piece_code kind : trial_kinds) {
        const bitboard pieces = *bitboards::all_boards[kind + colour_bit];
        if (gen_moves_local_test_only(node, pieces, kind, mover)) {
            // Finding a legal move is where an expired iteration is left.
            platform::cancellation_point();
            return false;
        }
    }
    return true;
}

}  // namespace move
