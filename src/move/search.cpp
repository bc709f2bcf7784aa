// The search node: entry (count, key history, mate test, repetition), the
// transposition-table probe, the quiescence stand-pat, the hash-move trial,
// generation and ordering, the move loop with its child searches and bound
// updates, and the node end (root report, table store). Scores are
// white-positive at every ply: White maximises, Black minimises, nothing is
// negated between plies, and the result may lie outside the window.
#include "move/search.hpp"

#include "board/bitboards.hpp"
#include "eval/eval.hpp"
#include "hash/table.hpp"
#include "move/generate.hpp"
#include "move/make.hpp"
#include "move/mate.hpp"
#include "move/search_quiet.hpp"
#include "platform/deadline.hpp"
#include "protocol/log.hpp"

namespace move {

std::int32_t nb_pos = 0;
std::int32_t hash_hits = 0;
std::int32_t max_prof = 0;
square move_from = 0;
square move_to = 0;

namespace {

constexpr std::int32_t promotion_gain = 800;  // a queen for a pawn
constexpr piece_code kind_bits = 0x07;         // a piece code without its colour

// The number (nb_pos) of the last node that ended on its own checkmate; lets
// the root tell a move that mates at once from a longer mate of equal score.
std::uint32_t mated_node = 0;

// Adds one, wrapping around at the end of the 32-bit range.
inline void count_one(std::int32_t& counter) {
    counter = static_cast<std::int32_t>(static_cast<std::uint32_t>(counter) + 1u);
}

// The key history slot of a node, or -1 when it lies outside the array.
inline std::int32_t history_index(std::int32_t ply) {
    const std::int64_t index = static_cast<std::int64_t>(bitboards::movenum) + ply;
    return index >= 0 && index < bitboards::key_history_size ? static_cast<std::int32_t>(index)
                                                             : -1;
}

// The position stands at least twice in the key history from first_ply up to
// the slot below the node's own.
inline bool repeated(std::int32_t ply) {
    const std::int64_t below = static_cast<std::int64_t>(bitboards::movenum) + ply - 1;
    const std::int64_t last =
        below < bitboards::key_history_size - 1 ? below : bitboards::key_history_size - 1;
    const std::int32_t first = bitboards::first_ply > 0 ? bitboards::first_ply : 0;
    int count = 0;
    for (std::int64_t i = first; i <= last; ++i) {
        if (bitboards::plies[static_cast<std::size_t>(i)] == bitboards::z_i && ++count > 1) {
            return true;
        }
    }
    return false;
}

// gen_moves for a side whose check state is known (in_check is is_in_check
// of side): the parent has just tested it for the check extension.
std::int32_t search_position(std::int32_t alpha, std::int32_t beta, color side,
                             std::int32_t ep_square, castle_flags_t castle_flags, std::int32_t ply,
                             bool quiescence, std::int32_t depth, std::int32_t white_material,
                             std::int32_t black_material, bool in_check);

// The working values of one node that its steps share.
struct node_frame {
    std::int32_t alpha;
    std::int32_t beta;
    std::int32_t best;
    square best_from = no_square;
    square best_to = no_square;
};

// The child of a move just made: material changes, check extension, the
// child's quiescence flag, and the recursive call in the current window.
std::int32_t search_child(const move_result& made, const node_frame& f, bool white_moves,
                          std::int32_t ply, std::int32_t depth, std::int32_t white_material,
                          std::int32_t black_material) {
    const std::int32_t captured_value = bitboards::piece_value[made.captured];
    std::int32_t white_delta = 0;
    std::int32_t black_delta = 0;
    if (white_moves) {
        black_delta = -captured_value;
        if (made.promoted) white_delta = promotion_gain;
    } else {
        white_delta = -captured_value;
        if (made.promoted) black_delta = -promotion_gain;
    }
    const color opponent = white_moves ? bitboards::black : bitboards::white;
    const bool gives_check = is_in_check(opponent);
    const std::int32_t extension = gives_check ? 0 : one_ply;
    return search_position(f.alpha, f.beta, opponent, made.ep_square, made.castle_flags, ply + 1,
                           depth <= 0, depth - extension, white_material + white_delta,
                           black_material + black_delta, gives_check);
}

// Folds a child's score into the best score and the side's bound; true when
// the bound moved (the caller records the move then). Ties change nothing.
inline bool raise_bound(node_frame& f, bool white_moves, std::int32_t child_score) {
    if (white_moves) {
        if (child_score > f.best) f.best = child_score;
        if (f.best <= f.alpha) return false;
        f.alpha = f.best;
    } else {
        if (child_score < f.best) f.best = child_score;
        if (f.best >= f.beta) return false;
        f.beta = f.best;
    }
    return true;
}

inline bool window_closed(const node_frame& f) { return f.beta <= f.alpha; }

// A generated move of a quiescence node that captures nothing (en passant is
// a capture) and can give no check: the make would only reject it. The
// check filter is formed at the node's first such move (every make in the
// loop is undone, so it stays that of the node's position).
inline bool spared_make(const move_entry& entry, std::int32_t ep_square, color mover,
                        search_steps::quiet_check_filter& filter, bool& filter_ready) {
    const piece_code target = bitboards::chess_board[entry.to];
    if (target != bitboards::empty) return false;
    const piece_code kind = bitboards::chess_board[entry.from] & kind_bits;
    if (kind == bitboards::pawn && entry.to == ep_square) return false;
    if (!filter_ready) {
        filter = search_steps::make_quiet_check_filter(mover);
        filter_ready = true;
    }
    return search_steps::quiet_move_cannot_check(filter, entry.from, entry.to);
}

// A root log line: written whole, then the iteration's cancellation point,
// then (for most lines) the flush.
template <typename... Parts>
void root_line(bool flush, const Parts&... parts) {
    xboard::log_line(parts...);
    platform::cancellation_point();
    if (flush) xboard::flush_log();
}

// The node's result into the table, as a bound pair against the window that
// the node received, with its best move, depth and age.
void store_result(const node_frame& f, std::int32_t alpha_in, std::int32_t beta_in,
                  std::int32_t depth) {
    std::int32_t low = f.best;
    std::int32_t high = f.best;
    if (f.best <= alpha_in) {
        high = beta_in;
    } else if (f.best >= beta_in) {
        low = alpha_in;
    }
    const bool has_move = f.best_from != no_square;
    hash::store_to_table(static_cast<std::int16_t>(low), static_cast<std::int16_t>(high),
                         has_move ? f.best_from : 0, has_move ? f.best_to : 0, has_move, depth,
                         bitboards::movenum);
}

std::int32_t search_position(std::int32_t alpha, std::int32_t beta, color side,
                             std::int32_t ep_square, castle_flags_t castle_flags, std::int32_t ply,
                             bool quiescence, std::int32_t depth, std::int32_t white_material,
                             std::int32_t black_material, bool in_check) {
    const bool white_moves = side == bitboards::white;
    const color mover = white_moves ? bitboards::white : bitboards::black;
    const bool root = ply == 0;

    search_node node;  // the move entries are left unset: only counted slots are read
    node.ep_square = ep_square;
    node.castle_flags = castle_flags;
    node.quiescence = quiescence;
    node.good_list.count = 1;
    node.good_list.entries[0] = {no_square, no_square, 0};

    // Entry: count, key history, deepest ply, mate, repetition.
    count_one(nb_pos);
    if (const std::int32_t slot = history_index(ply); slot >= 0) {
        bitboards::plies[static_cast<std::size_t>(slot)] = bitboards::z_i;
    }
    if (max_prof < ply) max_prof = ply;
    if (root) mated_node = 0;
    // Only a side in check can be mated: most nodes skip the call.
    if (in_check && checkmated(node, mover, true)) {
        mated_node = static_cast<std::uint32_t>(nb_pos);
        return white_moves ? -mate_score : mate_score;
    }
    // The root always searches, so that it always has a move to give.
    if (!root && repeated(ply)) return draw_score;
    if (ply >= max_search_ply) return eval::valeur(white_material, black_material, castle_flags);

    node_frame f{alpha, beta, 0};
    std::int32_t first_index = 1;
    // The table's move, kept apart from the best move: ordering blanks its
    // copy even when the trial found it illegal.
    square hash_from = no_square;
    square hash_to = no_square;

    // Transposition-table probe.
    if (hash::is_in_table()) {
        const hash::tt_entry entry = hash::get_from_table();
        count_one(hash_hits);
        const hash::tt_fields stored = hash::unpack(entry.fields);
        const bool exact = stored.depth == depth &&
                           stored.movenum == hash::age_of(bitboards::movenum) &&
                           entry.score_low == entry.score_high;
        if (exact && !root) return entry.score_low;
        const bool fits =
            stored.has_move && search_steps::hash_move_fits(node, stored.from, stored.to, mover);
        // The root takes an exact score only with a move that it can play.
        if (exact && fits) {
            move_from = stored.from;
            move_to = stored.to;
            return entry.score_low;
        }
        if (fits) {
            first_index = 0;
            hash_from = stored.from;
            hash_to = stored.to;
            f.best_from = stored.from;
            f.best_to = stored.to;
            node.good_list.entries[0] = {stored.from, stored.to, 0};
        }
    }

    // Stand-pat of a quiescence node, else the worst score for the mover.
    bool closed = false;
    if (quiescence) {
        f.best = eval::valeur(white_material, black_material, castle_flags);
        if (white_moves) {
            if (f.best > f.alpha) f.alpha = f.best;
        } else {
            if (f.best < f.beta) f.beta = f.best;
        }
        closed = window_closed(f);
    } else {
        f.best = white_moves ? -infinite_score : infinite_score;
    }

    bool searched = false;  // a child has been searched

    // Mates score the same at any distance. At the root a move that mates at
    // once takes the place of an earlier move of the same mate score, so
    // that a mate in one is played rather than a longer one.
    const std::int32_t mate_for_mover = white_moves ? mate_score : -mate_score;
    bool best_mates_at_once = false;
    const auto mates_at_once = [&](std::uint32_t child_node, std::int32_t child_score) {
        return root && child_score == mate_for_mover && mated_node == child_node;
    };

    // The hash move, before any generation.
    if (!closed && first_index == 0) {
        const square saved_from = move_from;
        const square saved_to = move_to;
        if (root) {
            move_from = hash_from;
            move_to = hash_to;
        }
        const move_result made = do_move(node, hash_from, hash_to, mover, false);
        if (!made.legal) {
            undo_move(node, hash_from, hash_to, mover, made.captured, made.promoted);
            // Outside quiescence "not legal" means the king is left attacked:
            // such a move must never become the node's (or the game's) move.
            // It stays in slot 0 for ordering, which blanks its copy (or
            // the loop makes and rejects it again).
            if (!quiescence) {
                f.best_from = no_square;
                f.best_to = no_square;
                if (root) {
                    move_from = saved_from;
                    move_to = saved_to;
                }
            }
        } else {
            const std::uint32_t child_node = static_cast<std::uint32_t>(nb_pos) + 1u;
            const std::int32_t child_score = search_child(made, f, white_moves, ply, depth,
                                                          white_material, black_material);
            searched = true;
            best_mates_at_once = mates_at_once(child_node, child_score);
            if (root) root_line(true, hash_from, hash_to, f.alpha, f.beta, child_score, nb_pos);
            undo_move(node, hash_from, hash_to, mover, made.captured, made.promoted);
            closed = raise_bound(f, white_moves, child_score) && window_closed(f);
        }
    }

    if (!closed) {
        gen_node_moves(node, mover);
        if (root) {
            root_line(false, node.good_list.count, node.quiet_list.count, node.bad_list.count);
        }
        search_steps::order_moves(node, first_index, hash_from, hash_to);

        const std::int32_t last_index = node.good_list.count - 1;
        search_steps::quiet_check_filter filter;
        bool filter_ready = false;
        for (std::int32_t i = first_index; i <= last_index; ++i) {
            if (root) search_steps::root_time_test();
            const move_entry entry = node.good_list.entries[i];
            if (entry.from == no_square) continue;
            if (quiescence && i > 0 && spared_make(entry, ep_square, mover, filter, filter_ready)) {
                ++nb_moves_made;  // counted as the make that would reject it
                continue;
            }
            const move_result made = do_move(node, entry.from, entry.to, mover, false);
            if (!made.legal) {
                undo_move(node, entry.from, entry.to, mover, made.captured, made.promoted);
                continue;
            }
            const std::uint32_t child_node = static_cast<std::uint32_t>(nb_pos) + 1u;
            const std::int32_t child_score = search_child(made, f, white_moves, ply, depth,
                                                          white_material, black_material);
            searched = true;
            if (root) {
                root_line(true, entry.from, entry.to, entry.score, f.alpha, f.beta, child_score,
                          nb_pos);
            }
            undo_move(node, entry.from, entry.to, mover, made.captured, made.promoted);
            const bool at_once = mates_at_once(child_node, child_score);
            const bool raised = raise_bound(f, white_moves, child_score);
            if (raised || (at_once && !best_mates_at_once)) {
                f.best_from = entry.from;
                f.best_to = entry.to;
                best_mates_at_once = at_once;
                if (root) {
                    move_from = entry.from;
                    move_to = entry.to;
                }
                if (raised && window_closed(f)) break;
            }
        }
    }

    // A full-width node without a legal move: stalemate is a draw (checkmate
    // was caught at the entry). Every make was undone: the check state is
    // the entry's.
    if (!quiescence && !searched) {
        f.best = in_check ? (white_moves ? -mate_score : mate_score) : draw_score;
    }

    // Node end.
    if (root) {
        move_from = f.best_from;
        move_to = f.best_to;
        root_line(true, nb_pos, nb_moves_made, hash_hits, max_prof);
    }
    store_result(f, alpha, beta, depth);
    return f.best;
}

}  // namespace

std::int32_t gen_moves(std::int32_t alpha, std::int32_t beta, color side, std::int32_t ep_square,
                       castle_flags_t castle_flags, std::int32_t ply, bool quiescence,
                       std::int32_t depth, std::int32_t white_material,
                       std::int32_t black_material) {
    const color mover = side == bitboards::white ? bitboards::white : bitboards::black;
    return search_position(alpha, beta, side, ep_square, castle_flags, ply, quiescence, depth,
                           white_material, black_material, is_in_check(mover));
}

}  // namespace move
