// The search against a plain reference: every step of a node written out
// literally and in order (the node entry, a probe and a store done by hand on
// a table of the reference's own, a bubble sort, the merge, the removal of
// the hash move's copy, a make for every listed move, quiescence included),
// with the agreed repairs (stalemate a draw, no repetition return at the
// root, table moves only when they fit, bounded key history and plies, the
// age as the move counter's low byte, an illegal table move never the best
// move) and the root's preference for a move that mates at once. Both run
// the same deepening from the same positions, with their own tables and key
// histories; scores, root moves, the four statistics and every root log
// line must agree.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdlib.h>  // mkdtemp
#include <string>
#include <string_view>
#include <vector>

#include "board/bitboards.hpp"
#include "eval/eval.hpp"
#include "hash/hash.hpp"
#include "move/search_fixture.hpp"
#include "move/generate.hpp"
#include "move/make.hpp"
#include "move/mate.hpp"
#include "move/search.hpp"
#include "protocol/log.hpp"
#include "protocol/state.hpp"

namespace {

namespace reference {

// The reference keeps its own transposition table, sized and emptied like the engine's, so the two
// searches never share entries. A slot is chosen by the key's bits from 44 upward, as in the
// store.
std::vector<hash::tt_entry> table(hash::table_entries, hash::empty_entry);
// This is reset at the root and set to the node count of the node that returns a mate at entry. A
// root child whose number equals it was itself checkmated, so the root move mates at once.
std::uint32_t mated_node = 0;  // nb_pos of the last node found checkmated

constexpr std::int32_t mate = 32766;
// This is one above mate, so the starting bound -inf is below any mate score and every real score
// narrows it.
constexpr std::int32_t inf = 32767;

// The sum is taken in unsigned arithmetic so the counter wraps instead of overflowing a signed
// value. For example, INT32_MAX becomes INT32_MIN.
std::int32_t plus_one(std::int32_t n) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(n) + 1u);
}

// The bounds are derived from the original window. With alpha0 = -50, beta0 = 50 and best = -80,
// the stored range is [-80, 50]; with best = 80 it is [-50, 80]; a best inside the window stores
// low = high = best, which the probe reads as exact. A same-key entry is replaced unless the new
// depth is shallower. A different-key entry is kept when it has the current age and is at least as
// deep.
void store(std::int32_t best, std::int32_t alpha0, std::int32_t beta0, square best_from,
           square best_to, std::int32_t depth) {
    std::int32_t low = best;
    std::int32_t high = best;
    if (best <= alpha0) {
        high = beta0;
    } else if (best >= beta0) {
        low = alpha0;
    }
    // The move is stored only when one was chosen; otherwise both squares are written as 0 with
    // the move flag off.
    const bool has_move = best_from != -1;
    hash::tt_entry& e = table[bitboards::z_i >> 44];
    const hash::tt_fields stored = hash::unpack(e.fields);
    const std::uint64_t key = (std::uint64_t{e.key_high} << 32) | e.key_low;
    if (key == bitboards::z_i) {
        if (depth < stored.depth) return;
    } else {
        // Only the counter's low byte is compared, so movenum 256 counts as the same age as
        // movenum 0.
        if (stored.movenum == (bitboards::movenum & 0xFF) && depth <= stored.depth) return;
        e.key_low = static_cast<std::uint32_t>(bitboards::z_i);
        e.key_high = static_cast<std::uint32_t>(bitboards::z_i >> 32);
    }
    e.score_low = static_cast<std::int16_t>(low);
    e.score_high = static_cast<std::int16_t>(high);
    e.fields = hash::pack({has_move ? best_from : 0, has_move ? best_to : 0, has_move, depth,
                           bitboards::movenum});
}

// Scores are from White's side: White (side 1) raises alpha and Black lowers beta. At the root the
// chosen move is left in move::move_from and move::move_to.
std::int32_t search(std::int32_t alpha, std::int32_t beta, color side, std::int32_t ep_square,
                    castle_flags_t castle_flags, std::int32_t ply, bool quiescence,
                    std::int32_t depth, std::int32_t white_material,
                    std::int32_t black_material) {
    const bool white = side == 1;
    const color mover = white ? 1 : -1;
    const bool root = ply == 0;
    const std::int32_t alpha0 = alpha;
    const std::int32_t beta0 = beta;
    move::search_node node;
    node.ep_square = ep_square;
    node.castle_flags = castle_flags;
    node.quiescence = quiescence;
    node.good_list.count = 1;
    node.good_list.entries[0] = {-1, -1, 0};
    node.bad_list.count = 0;
    node.quiet_list.count = 0;
    square best_from = -1;
    square best_to = -1;
    std::int32_t first = 1;

    // 1. Entry.
    move::nb_pos = plus_one(move::nb_pos);
    // The key is recorded at history index movenum + ply, and only when that index lies within
    // 0..500.
    const std::int64_t own = std::int64_t{bitboards::movenum} + ply;
    if (own >= 0 && own <= 500) bitboards::plies[static_cast<std::size_t>(own)] = bitboards::z_i;
    if (move::max_prof < ply) move::max_prof = ply;
    if (root) mated_node = 0;
    // A checkmated node returns the mate score with no ply adjustment, so mates at every distance
    // score the same. That is why the root tracks mated_node separately.
    if (move::checkmated(node, mover)) {
        mated_node = static_cast<std::uint32_t>(move::nb_pos);
        return white ? -mate : mate;
    }
    if (!root) {
        int count = 0;
        // The scan counts earlier copies of this key from first_ply up to the index just before
        // this node's. Two earlier copies make a third occurrence, which scores 0. The root never
        // takes this return.
        for (std::int64_t i = bitboards::first_ply; i <= own - 1; ++i) {
            if (i >= 0 && i <= 500 && bitboards::plies[static_cast<std::size_t>(i)] == bitboards::z_i) {
                ++count;
            }
        }
        if (count > 1) return 0;
    }
    // At the ply cap the node returns the static evaluation without probing or searching.
    if (ply >= move::max_search_ply) {
        return eval::valeur(white_material, black_material, castle_flags);
    }

    // 2. Probe.
    const hash::tt_entry e = table[bitboards::z_i >> 44];
    const hash::tt_fields f = hash::unpack(e.fields);
    const std::uint64_t key = (std::uint64_t{e.key_high} << 32) | e.key_low;
    // Entries whose depth field is -128 are never counted as hits.
    if (key == bitboards::z_i && f.depth != -128) {
        move::hash_hits = plus_one(move::hash_hits);
        // An exact hit needs the same depth, the current age and equal bounds. Below the root it
        // returns at once. At the root it returns only with a stored move that fits the node, and
        // that move becomes the root's move.
        const bool exact = f.depth == depth && f.movenum == (bitboards::movenum & 0xFF) &&
                           e.score_low == e.score_high;
        if (exact && !root) return e.score_low;
        const bool fits =
            f.has_move && move::search_steps::hash_move_fits(node, f.from, f.to, mover);
        if (exact && fits) {
            move::move_from = f.from;
            move::move_to = f.to;
            return e.score_low;
        }
        // A fitting stored move goes into slot 0, and first = 0 marks it for a search before
        // generation.
        if (fits) {
            first = 0;
            best_from = f.from;
            best_to = f.to;
            node.good_list.entries[0] = {f.from, f.to, 0};
        }
    }
    // These copies keep the table move, because best_from may be cleared or replaced below.
    const square hash_from = best_from;
    const square hash_to = best_to;

    // 3. Stand-pat.
    std::int32_t best = 0;
    bool to_end = false;
    // In quiescence the evaluation is a stand-pat bound: a lower bound for White and an upper
    // bound for Black. It can cut the node off before any move is made.
    if (quiescence) {
        best = eval::valeur(white_material, black_material, castle_flags);
        if (white) {
            if (best > alpha) alpha = best;
            to_end = beta <= alpha;
        } else {
            if (best < beta) beta = best;
            to_end = alpha >= beta;
        }
    } else {
        best = white ? -inf : inf;
    }

    bool searched = false;
    const std::int32_t mate_for_mover = white ? mate : -mate;
    bool best_mates_at_once = false;
    // The child gets the current window by reference. The opponent's material loses the captured
    // piece's value. A promotion changes the mover's material by 800, +800 for White and -800 for
    // Black.
    const auto child = [&](const move_result& made) {
        const std::int32_t v = bitboards::piece_value[made.captured];
        const std::int32_t white_delta = white ? (made.promoted ? 800 : 0) : -v;
        const std::int32_t black_delta = white ? -v : (made.promoted ? -800 : 0);
        // A move that gives check keeps the full depth; any other move costs 10. The child is a
        // quiescence node once this node's depth is 0 or less. For example, depths 30, 20, 10, 0
        // are full-width, and the child of the depth-0 node is quiescence at -10.
        const std::int32_t extension = move::is_in_check(-mover) ? 0 : 10;
        return search(alpha, beta, -mover, made.ep_square, made.castle_flags, ply + 1, depth <= 0,
                      depth - extension, white_material + white_delta,
                      black_material + black_delta);
    };

    // 4. The hash move.
    if (!to_end && first == 0) {
        // At the root the reported move becomes the table move for its search. The earlier values
        // are restored if the make finds it illegal.
        const square saved_from = move::move_from;
        const square saved_to = move::move_to;
        if (root) {
            move::move_from = hash_from;
            move::move_to = hash_to;
        }
        const move_result made = move::do_move(node, hash_from, hash_to, mover, false);
        if (!made.legal) {
            move::undo_move(node, hash_from, hash_to, mover, made.captured, made.promoted);
            // Only a full-width node drops an illegal table move from best; a quiescence node
            // keeps it in best_from.
            if (!quiescence) {
                best_from = -1;
                best_to = -1;
                if (root) {
                    move::move_from = saved_from;
                    move::move_to = saved_to;
                }
            }
        } else {
            // The child takes the next node number on entry. Comparing that number with mated_node
            // shows whether the child itself was checkmated.
            const std::uint32_t child_node = static_cast<std::uint32_t>(move::nb_pos) + 1u;
            const std::int32_t s = child(made);
            searched = true;
            best_mates_at_once = root && s == mate_for_mover && mated_node == child_node;
            if (root) {
                xboard::log_line(hash_from, hash_to, alpha, beta, s, move::nb_pos);
                xboard::flush_log();
            }
            move::undo_move(node, hash_from, hash_to, mover, made.captured, made.promoted);
            if (white) {
                if (s > best) best = s;
                if (best > alpha) {
                    alpha = best;
                    to_end = beta <= alpha;
                }
            } else {
                if (s < best) best = s;
                if (best < beta) {
                    beta = best;
                    to_end = alpha >= beta;
                }
            }
        }
    }

    if (!to_end) {
        // 5. Generation, 6. ordering.
        move::gen_node_moves(node, mover);
        move_list& good = node.good_list;
        if (root) xboard::log_line(good.count, node.quiet_list.count, node.bad_list.count);
        const std::int32_t n = good.count;
        // This is a bubble sort over slots 1 to n-1 that leaves slot 0, the table move's slot, in
        // place. A swap happens only on a strictly smaller left score, so equal scores keep their
        // generated order. With n = 4, pass 1 compares pairs (1,2) and (2,3), and pass 2 compares
        // (1,2).
        for (std::int32_t i = 1; i <= n - 2; ++i) {
            for (std::int32_t j = 1; j <= n - 1 - i; ++j) {
                if (good.entries[j].score < good.entries[j + 1].score) {
                    std::swap(good.entries[j], good.entries[j + 1]);
                }
            }
        }
        // Quiet moves, then bad captures, are appended unsorted after the sorted good moves.
        for (std::int32_t k = 0; k < node.quiet_list.count; ++k) {
            good.entries[good.count++] = node.quiet_list.entries[k];
        }
        for (std::int32_t k = 0; k < node.bad_list.count; ++k) {
            good.entries[good.count++] = node.bad_list.entries[k];
        }
        // The first later copy of the table move is blanked (from = -1) and first becomes 1, so
        // neither slot 0 nor the copy is searched again. Without a copy, first stays 0 and the
        // loop begins at slot 0.
        if (first == 0 && good.count >= 2) {
            for (std::int32_t k = 1; k < good.count; ++k) {
                if (good.entries[k].from == hash_from && good.entries[k].to == hash_to) {
                    good.entries[k].from = -1;
                    first = 1;
                    break;
                }
            }
        }
        // 7. The move loop.
        const std::int32_t last = good.count - 1;
        for (std::int32_t i = first; i <= last; ++i) {
            // The time test runs before each root move.
            if (root) move::search_steps::root_time_test();
            const move_entry m = good.entries[i];
            if (m.from == -1) continue;
            const move_result made = move::do_move(node, m.from, m.to, mover, false);
            if (!made.legal) {
                move::undo_move(node, m.from, m.to, mover, made.captured, made.promoted);
                continue;
            }
            const std::uint32_t child_node = static_cast<std::uint32_t>(move::nb_pos) + 1u;
            const std::int32_t s = child(made);
            searched = true;
            if (root) {
                xboard::log_line(m.from, m.to, m.score, alpha, beta, s, move::nb_pos);
                xboard::flush_log();
            }
            move::undo_move(node, m.from, m.to, mover, made.captured, made.promoted);
            const bool at_once = root && s == mate_for_mover && mated_node == child_node;
            bool raised = false;
            if (white) {
                if (s > best) best = s;
                if (best > alpha) {
                    alpha = best;
                    raised = true;
                }
            } else {
                if (s < best) best = s;
                if (best < beta) {
                    beta = best;
                    raised = true;
                }
            }
            // A move that mates at once replaces a best move that does not, even with an equal
            // score. This makes the root prefer the immediate mate over a longer mate found
            // earlier, without changing the score.
            if (raised || (at_once && !best_mates_at_once)) {
                best_from = m.from;
                best_to = m.to;
                best_mates_at_once = at_once;
                if (root) {
                    move::move_from = m.from;
                    move::move_to = m.to;
                }
            }
            // A cutoff is tested only when this move raised the bound.
            if (raised && beta <= alpha) break;
        }
    }

    // A full-width node that searched nothing has no legal move and, having
    // passed the mate test, is stalemated.
    if (!quiescence && !searched) best = 0;

    // 8. Node end.
    if (root) {
        move::move_from = best_from;
        move::move_to = best_to;
        xboard::log_line(move::nb_pos, move::nb_moves_made, move::hash_hits, move::max_prof);
        xboard::flush_log();
    }
    // The table entry is stored with the window the node was entered with, not the narrowed one.
    store(best, alpha0, beta0, best_from, best_to, depth);
    return best;
}

}  // namespace reference

// What one root search leaves for the driver and the log.
struct root_report {
    // These are the root's score, its chosen move, the four statistics and the log lines written
    // during this search only.
    std::int32_t score;
    square from, to;
    std::int32_t nb_pos, hash_hits, max_prof;
    std::uint64_t nb_moves_made;
    std::vector<std::string> lines;
};

void expect_same(const root_report& real, const root_report& ref) {
    EXPECT_EQ(real.score, ref.score);
    EXPECT_EQ(real.from, ref.from);
    EXPECT_EQ(real.to, ref.to);
    EXPECT_EQ(real.nb_pos, ref.nb_pos);
    EXPECT_EQ(real.nb_moves_made, ref.nb_moves_made);
    EXPECT_EQ(real.hash_hits, ref.hash_hits);
    EXPECT_EQ(real.max_prof, ref.max_prof);
    EXPECT_EQ(real.lines, ref.lines);
}

// The en-passant square is given here because the FEN's field is not read. last_depth bounds the
// deepening, which runs 10, 30, 50 in steps of 20 up to it.
struct reference_case {
    const char* name;
    const char* fen;
    std::int32_t ep_square;  // the FEN's field is not read
    std::int32_t last_depth;
};

// One game moment of the deepening: the move counter (the tables' age) and
// the first index of the repetition scan.
struct moment {
    std::int32_t movenum;
    std::int32_t first_ply;
};

constexpr std::array<reference_case, 16> cases = {{
    {"start", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", -1, 30},
    {"open game", "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3", -1, 30},
    {"tactical middlegame", "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
     -1, 30},
    {"black to move", "r2q1rk1/pp2bppp/2n1pn2/3p4/3P4/2NBPN2/PP3PPP/R2Q1RK1 b - - 0 9", -1, 30},
    {"promotions", "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1", -1, 30},
    {"en passant for white", "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3", 45,
     30},
    {"en passant for black", "rnbqkbnr/pppp1ppp/8/8/3Pp3/5N2/PPP1PPPP/RNBQKB1R b KQkq d3 0 3", 19,
     30},
    {"castling both ways", "r3k2r/pppq1ppp/2npbn2/4p3/4P3/2NPBN2/PPPQ1PPP/R3K2R w KQkq - 0 1", -1,
     30},
    {"rook endgame", "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", -1, 30},
    {"queen endgame", "8/6k1/5p2/3Q4/8/6P1/5q1P/6K1 w - - 0 1", -1, 30},
    {"pawn race", "8/8/1k6/8/6p1/8/1P6/5K2 w - - 0 1", -1, 50},
    {"queen mates in one", "k7/8/1K6/8/8/8/8/2Q5 w - - 0 1", -1, 30},
    {"black mates in two", "1r6/8/8/8/8/2k5/8/K7 b - - 0 1", -1, 50},
    {"promotion with mate", "8/8/8/8/8/1k6/2p5/K7 b - - 0 1", -1, 50},
    {"stalemate traps", "K7/8/8/1q6/8/8/8/k7 b - - 0 1", -1, 30},
    {"three queens checking", "3k4/8/8/8/8/8/8/QQQK4 w - - 0 1", -1, 10},
}};

class SearchReferenceTest : public search_test::LoggedSearchTest {
protected:
    // search_fn is either the engine's move::gen_moves or reference::search, called with the same
    // arguments. The counters and the root move are reset first. The log's length before the call
    // lets only this search's lines be kept.
    template <typename Search>
    root_report run(Search search_fn, const bitboards::board_setup& setup, std::int32_t ep,
                    castle_flags_t flags, std::int32_t depth) {
        move::nb_pos = 0;
        move::nb_moves_made = 0;
        move::hash_hits = 0;
        move::max_prof = 0;
        move::move_from = no_square;
        move::move_to = no_square;
        const std::size_t before = log_lines().size();
        root_report r{};
        r.score = search_fn(-reference::inf, reference::inf, setup.side, ep, flags, 0, false, depth,
                            setup.white_material, setup.black_material);
        r.from = move::move_from;
        r.to = move::move_to;
        r.nb_pos = move::nb_pos;
        r.nb_moves_made = move::nb_moves_made;
        r.hash_hits = move::hash_hits;
        r.max_prof = move::max_prof;
        const std::vector<std::string> all = log_lines();
        r.lines.assign(all.begin() + static_cast<std::ptrdiff_t>(before), all.end());
        return r;
    }

};

TEST_F(SearchReferenceTest, AgreesWithTheStepsWrittenOut) {
    // Fresh tables, then the same deepening at three game moments: a new
    // age (stored moves without exact hits), the same age again (exact
    // hits) and a counter past 255 whose low byte meets the first age.
    const std::array<moment, 3> moments = {{{0, 0}, {2, 0}, {256, 254}}};
    for (const reference_case& c : cases) {
        SCOPED_TRACE(c.name);
        castle_flags_t flags = 0;
        const bitboards::board_setup setup = bitboards::init_boards(c.fen, flags);
        bitboards::init_masks();
        bitboards::init_attacks();
        hash::make_z_i(setup.side);
        hash::mark_all_empty();
        // Both tables start empty for each case, so the table comparison after each moment
        // reflects only the deepening of this case.
        std::fill(reference::table.begin(), reference::table.end(), hash::empty_entry);
        bitboards::start_up();
        // The key history is copied after start-up, so the reference's history starts equal to the
        // engine's.
        std::array<std::uint64_t, bitboards::key_history_size> ref_history = bitboards::plies;
        const std::array<piece_code, bitboards::board_squares> board_before = bitboards::chess_board;
        const std::uint64_t key_before = bitboards::z_i;

        for (const moment& m : moments) {
            // A moment changes only the age and the scan start; the tables and both histories
            // carry over from the previous moment.
            bitboards::movenum = m.movenum;
            bitboards::first_ply = m.first_ply;
            for (std::int32_t depth = 10; depth <= c.last_depth; depth += 20) {
                SCOPED_TRACE("movenum " + std::to_string(m.movenum) + " depth " +
                             std::to_string(depth));
                const root_report real = run(move::gen_moves, setup, c.ep_square, flags, depth);
                std::swap(ref_history, bitboards::plies);
                const root_report ref = run(reference::search, setup, c.ep_square, flags, depth);
                std::swap(ref_history, bitboards::plies);
                expect_same(real, ref);
                EXPECT_EQ(bitboards::plies, ref_history);
                // After each search the board and key must be back where they started; otherwise
                // the next comparison would run from a different position.
                ASSERT_EQ(bitboards::chess_board, board_before);
                ASSERT_EQ(bitboards::z_i, key_before);
                // The test stops at the first failure, so a single divergence does not cascade
                // into the later depths and cases.
                if (::testing::Test::HasFailure()) return;
            }
            // The tables are compared byte for byte after each moment, covering the keys, bounds,
            // moves, depths and ages stored.
            EXPECT_EQ(std::memcmp(hash::table.data(), reference::table.data(), sizeof(hash::table)),
                      0)
                << "the tables differ after movenum " << m.movenum;
        }
    }
}

}  // namespace
