// Normal-mode generation: the lists against a naive ray-walk move finder,
// list order, capture scores, castling conditions, the in-check test and the
// list capacity.
#include <gtest/gtest.h>

#include <algorithm>
#include <string_view>
#include <vector>

#include "move/perft.hpp"

namespace {

using namespace movegen_test;
using bitboards::black;
using bitboards::white;

// A test position paired with its en passant target, given apart from the FEN as a square index
// (a1 is 0, h8 is 63, so 45 is f6 and 16 is a3), or no_square when there is none.
struct position_case {
    std::string_view fen;
    std::int32_t ep_square;
};

// Positions with checks, pins, en passant, promotions and castling for both sides.
const position_case positions[] = {
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", no_square},
    {"r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1", no_square},
    {"r2q1rk1/pP1p2pp/Q4n2/bbp1p3/Np6/1B3NBn/pPPP1PPP/R3K2R b KQ - 0 1", no_square},
    {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", no_square},
    {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/Pp2P3/2N2Q1p/1PPBBPPP/R3K2R b KQkq - 0 1", 16},
    {"rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq - 0 1", 45},
    {"8/2p5/3p4/KP5r/1R2Pp1k/8/6P1/8 b - - 0 1", 20},
    {"r3k2r/1P4P1/8/8/8/8/1p4p1/R3K2R w KQkq - 0 1", no_square},
    {"r3k2r/1P4P1/8/8/8/8/1p4p1/R3K2R b KQkq - 0 1", no_square},
    {"4k3/8/8/8/8/8/4q3/4K3 w - - 0 1", no_square},
};

// Copies the entries from index first up to count into naive moves that all carry the same capture
// flag, so generated lists can be sorted and compared with the naive finder's output.
std::vector<naive_move> listed(const move_list& list, int first, bool capture) {
    std::vector<naive_move> moves;
    for (int i = first; i < list.count; ++i) {
        moves.push_back({list.entries[i].from, list.entries[i].to, capture});
    }
    return moves;
}

// Matches a two-square step from e1 (4) or e8 (60), such as 4 to 6 or 60 to 58; another piece on
// e1 could also land two files away, so callers also require an empty target before treating the
// entry as a castling.
bool is_castling_entry(const move_entry& e) {
    return (e.from == 4 || e.from == 60) && (e.to == e.from + 2 || e.to == e.from - 2);
}

// The generator must list every naive quiet move without testing it, keep only the captures that
// leave the own king safe, make each naive capture exactly once to test it, and leave the position
// as it found it.
TEST(Generation, MatchesNaiveFinderAndCountsOneMakePerCapture) {
    for (const position_case& p : positions) {
        const bitboards::board_setup setup = set_position(p.fen);
        const color side = setup.side;
        const position_image before = take_image();

        // Expected: every quiet move, and the captures that leave the own king safe.
        std::vector<naive_move> quiet_expected, captures_expected;
        // Every naive capture is counted, legal or not, because the generator makes each one to
        // test it; this is the expected increase in nb_moves_made.
        int capture_count = 0;
        for (const naive_move& m : naive_moves(side, p.ep_square)) {
            if (!m.capture) {
                quiet_expected.push_back(m);
                continue;
            }
            ++capture_count;
            // The legality check uses a separate probe node with no castling rights, so the node
            // later given to the generator is untouched; these probe makes happen before
            // made_before is read.
            move::search_node probe;
            start_node(probe, p.ep_square, 0);
            const move_result made = move::do_move(probe, m.from, m.to, side, false);
            // The capture is kept only if the mover's king is not attacked by the opponent (-side)
            // once the capture is made.
            if (!naive_attacked(naive_king_square(side), -side)) captures_expected.push_back(m);
            move::undo_move(probe, m.from, m.to, side, made.captured, made.promoted);
        }

        move::search_node node;
        start_node(node, p.ep_square, setup.castle_flags);
        // Read just before generation, so only the generator's own makes are counted.
        const std::uint64_t made_before = move::nb_moves_made;
        move::gen_node_moves(node, side);
        EXPECT_EQ(move::nb_moves_made - made_before, static_cast<std::uint64_t>(capture_count)) << p.fen;
        // Generation makes and unmakes its captures itself; the image comparison shows that every
        // board and the key come back unchanged.
        EXPECT_EQ(take_image(), before) << p.fen;

        // Captures are spread over bad_list (from index 0) and good_list (from index 1, because
        // slot 0 holds no move); castling entries also sit in good_list, and they are filtered out
        // here by their shape and their empty target.
        std::vector<naive_move> captures = listed(node.bad_list, 0, true);
        for (int i = 1; i < node.good_list.count; ++i) {
            const move_entry& e = node.good_list.entries[i];
            if (!is_castling_entry(e) || bitboards::chess_board[e.to] != bitboards::empty) {
                captures.push_back({e.from, e.to, true});
            }
        }
        std::vector<naive_move> quiet = listed(node.quiet_list, 0, false);
        // All four lists are sorted because this test checks only what they contain; the order is
        // checked elsewhere.
        std::sort(captures.begin(), captures.end());
        std::sort(quiet.begin(), quiet.end());
        std::sort(captures_expected.begin(), captures_expected.end());
        std::sort(quiet_expected.begin(), quiet_expected.end());
        EXPECT_EQ(captures, captures_expected) << p.fen;
        EXPECT_EQ(quiet, quiet_expected) << p.fen;
        // Which list a capture goes to depends on the sign of its score: below 0 in bad_list, 0 or
        // more in good_list.
        for (int i = 0; i < node.bad_list.count; ++i) EXPECT_LT(node.bad_list.entries[i].score, 0);
        for (int i = 1; i < node.good_list.count; ++i) EXPECT_GE(node.good_list.entries[i].score, 0);
    }
}

TEST(Generation, StartPositionListsPawnsThenKnightsInSquareOrder) {
    const bitboards::board_setup setup = set_position(bitboards::start_fen);
    move::search_node node;
    start_node(node, no_square, setup.castle_flags);
    move::gen_node_moves(node, white);
    // With no captures in the start position, good_list holds only its slot 0 and bad_list stays
    // empty.
    EXPECT_EQ(node.good_list.count, 1);
    EXPECT_EQ(node.bad_list.count, 0);
    ASSERT_EQ(node.quiet_list.count, 20);
    std::vector<std::pair<square, square>> expected;
    // Pawns come first, by origin square, each with its single step before its double step (a2 is
    // 8, giving 16 then 24); then the knights follow: b1 to a3 and c3, g1 to f3 and h3.
    for (square from = 8; from < 16; ++from) {
        expected.push_back({from, from + 8});
        expected.push_back({from, from + 16});
    }
    expected.insert(expected.end(), {{1, 16}, {1, 18}, {6, 21}, {6, 23}});
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(node.quiet_list.entries[i].from, expected[i].first) << i;
        EXPECT_EQ(node.quiet_list.entries[i].to, expected[i].second) << i;
        EXPECT_EQ(node.quiet_list.entries[i].score, 0);
    }
}

struct pawn_push_case {
    std::string_view fen;
    std::vector<square> targets;
};

TEST(Generation, PawnDoubleStepNeedsTheSingleStepFree) {
    const pawn_push_case cases[] = {
        {"4k3/8/8/8/8/4n3/4P3/4K3 w - - 0 1", {}},          // e3 blocked: no push
        {"4k3/8/8/8/4n3/8/4P3/4K3 w - - 0 1", {20}},        // e4 blocked: e2e3 only
        {"4k3/4p3/4N3/8/8/8/8/4K3 b - - 0 1", {}},          // black mirror
        {"4k3/4p3/8/4N3/8/8/8/4K3 b - - 0 1", {44}},
    };
    // Each case places a piece of the other colour straight ahead, which a pawn cannot capture, so
    // only quiet pushes can appear; for example the e2 pawn (12) has no push with a blocker on e3
    // (20) and only 20 with a blocker on e4 (28).
    for (const pawn_push_case& c : cases) {
        const bitboards::board_setup setup = set_position(c.fen);
        move::search_node node;
        start_node(node, no_square, 0);
        const bitboard pawns = setup.side == white ? bitboards::white_pawns_i : bitboards::black_pawns_i;
        // gen_moves_local takes a bitboard of origin squares and one piece kind; here that is
        // every pawn of the side to move.
        move::gen_moves_local(node, pawns, bitboards::pawn, setup.side);
        std::vector<square> targets;
        for (int i = 0; i < node.quiet_list.count; ++i) targets.push_back(node.quiet_list.entries[i].to);
        EXPECT_EQ(targets, c.targets) << c.fen;
    }
}

// One capture and its expected score; from and to are square indices, such as d1 as 3 and d5 as
// 35.
struct score_case {
    std::string_view fen;
    std::int32_t ep_square;
    piece_code kind;
    square from, to;
    std::int32_t score;  // expected; listed in bad_list when below 0
};

TEST(Generation, CaptureScoresAndLists) {
    const score_case cases[] = {
        // Queen takes an undefended pawn: 100.
        {"4k3/8/8/3p4/8/8/8/3QK3 w - - 0 1", no_square, bitboards::queen, 3, 35, 100},
        // Pawn takes a queen: 800 without exchange.
        {"4k3/8/8/3q4/4P3/8/8/4K3 w - - 0 1", no_square, bitboards::pawn, 28, 35, 800},
        // Pawn takes a knight: 200.
        {"4k3/8/8/3n4/4P3/8/8/4K3 w - - 0 1", no_square, bitboards::pawn, 28, 35, 200},
        // Queen takes a pawn defended by a pawn: 100 - 900.
        {"4k3/8/2p5/3p4/8/8/8/3QK3 w - - 0 1", no_square, bitboards::queen, 3, 35, -800},
        // Black rook takes a white queen: 400; takes a knight defended by a pawn: 300 - 500.
        {"4k3/8/8/3r4/8/8/8/3QK3 b - - 0 1", no_square, bitboards::rook, 35, 3, 400},
        {"4k3/8/8/3r4/8/8/2P5/3NK3 b - - 0 1", no_square, bitboards::rook, 35, 3, -200},
        // En passant, pawn takes pawn, nothing to win back: 100.
        {"4k3/8/8/3pP3/8/8/8/4K3 w - - 0 1", 43, bitboards::pawn, 36, 43, 100},
        {"4k3/8/8/8/3pP3/8/8/4K3 b - - 0 1", 20, bitboards::pawn, 27, 20, 100},
        // Promotion by capture: the queen on to counts, 500 taken, not defended.
        {"r3k3/1P6/8/8/8/8/8/4K3 w - - 0 1", no_square, bitboards::pawn, 49, 56, 500},
    };
    for (const score_case& c : cases) {
        const bitboards::board_setup setup = set_position(c.fen);
        const position_image before = take_image();
        move::search_node node;
        start_node(node, c.ep_square, 0);
        const bitboard from_bit = bitboards::set_mask_i[c.from];
        // Only the capturing piece's origin square is generated, so the lists hold just that
        // piece's moves.
        move::gen_moves_local(node, from_bit, c.kind, setup.side);
        // A non-negative expected score is looked up in good_list from index 1 and a negative one
        // in bad_list from index 0, so a capture filed in the wrong list is reported as not found.
        const move_list& list = c.score >= 0 ? node.good_list : node.bad_list;
        const int first = c.score >= 0 ? 1 : 0;
        bool found = false;
        for (int i = first; i < list.count; ++i) {
            if (list.entries[i].from == c.from && list.entries[i].to == c.to) {
                found = true;
                EXPECT_EQ(list.entries[i].score, c.score) << c.fen;
            }
        }
        EXPECT_TRUE(found) << c.fen;
        // Scoring must leave the position untouched, including the en passant and promotion cases,
        // whose makes remove or replace pieces.
        EXPECT_EQ(take_image(), before) << c.fen;
    }
}

TEST(Generation, CaptureThatExposesTheKingIsNotListed) {
    // The knight on e2 is pinned by the queen on e8; its capture on d4 is made and dropped.
    const bitboards::board_setup setup = set_position("4q2k/8/8/8/3p4/8/4N3/4K3 w - - 0 1");
    move::search_node node;
    start_node(node, no_square, 0);
    const std::uint64_t made_before = move::nb_moves_made;
    // Only the white knights are generated; the single capture target d4 (27) is made once and
    // dropped as illegal, so good_list keeps only its slot 0.
    move::gen_moves_local(node, bitboards::white_knights_i, bitboards::knight, setup.side);
    EXPECT_EQ(move::nb_moves_made - made_before, 1u);
    EXPECT_EQ(node.good_list.count, 1);
    EXPECT_EQ(node.bad_list.count, 0);
    // Every knight move from e2 leaves the e-file and exposes the king, so all the listed quiet
    // moves are illegal and are caught only when made.
    EXPECT_GT(node.quiet_list.count, 0);  // quiet moves are listed untested
}

struct castling_case {
    std::string_view fen;
    bool quiescence;
    // In generation order: queen side before king side, so 2 before 6 and 58 before 62.
    std::vector<square> king_targets;  // castling entries expected, in order
};

// Collects the targets of castling entries in good_list, skipping slot 0; a king capture two files
// away is excluded because its target is occupied.
std::vector<square> castling_targets(const move::search_node& node) {
    std::vector<square> targets;
    for (int i = 1; i < node.good_list.count; ++i) {
        const move_entry& e = node.good_list.entries[i];
        if (is_castling_entry(e) && bitboards::chess_board[e.to] == bitboards::empty) {
            targets.push_back(e.to);
        }
    }
    return targets;
}

// The table shows the rules: the right in the castle flags, the king on its home square, the rook
// on its corner, empty squares in between, no check, and neither the crossed square nor the
// destination attacked; an attacked b1 or rook square does not matter, and quiescence lists no
// castling.
TEST(Generation, CastlingConditions) {
    const castling_case cases[] = {
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", false, {2, 6}},
        {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", false, {58, 62}},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", true, {}},             // quiescence
        {"r3k2r/8/8/8/8/8/8/R3K2R w Kkq - 0 1", false, {6}},            // rights
        {"r3k2r/8/8/8/8/8/8/R3K2R b Qkq - 0 1", false, {58, 62}},
        {"r3k2r/8/8/8/8/8/8/R3K2R b KQq - 0 1", false, {58}},
        {"r3k2r/8/8/8/8/8/8/RN2K1NR w KQkq - 0 1", false, {}},          // b1, g1 occupied
        {"r3k2r/8/8/8/2b5/8/8/R3K2R w KQkq - 0 1", false, {2}},         // f1 attacked
        {"r3k2r/8/8/8/8/8/6b1/R3K2R w KQkq - 0 1", false, {2}},         // f1 attacked
        {"r3k2r/8/8/8/8/8/6n1/R3K2R w KQkq - 0 1", false, {}},          // e1 in check
        {"r3k2r/8/8/8/8/8/8/Rn2K2R w KQkq - 0 1", false, {6}},          // b1 occupied
        {"r3k2r/8/8/8/8/8/2n5/R3K2R w KQkq - 0 1", false, {}},          // a1/e1: knight checks e1
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", false, {2, 6}},
        {"r3k2r/8/8/8/8/2b5/8/R3K2R w KQkq - 0 1", false, {}},          // c3 bishop checks e1
        {"r3k2r/8/8/8/8/8/p7/R3K2R w KQkq - 0 1", false, {2, 6}},       // b1 attacked, still queen side
        {"r3k2r/8/8/8/8/8/6p1/R3K2R w KQkq - 0 1", false, {2}},         // f1 (and h1) attacked
        {"r3k2r/8/8/8/8/8/7p/R3K2R w KQkq - 0 1", false, {2}},          // g1 attacked
        {"r3k2r/8/8/8/8/7b/8/R3K2R w KQkq - 0 1", false, {2}},          // f1 attacked
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", false, {2, 6}},
        {"r3k2r/8/8/8/8/8/8/R3K1bR w KQkq - 0 1", false, {2}},          // g1 occupied
        {"r3k2r/8/8/8/4b3/8/8/R3K2R w KQkq - 0 1", false, {2, 6}},      // bishop on e4 hits h1, b1 only
        {"r3k2r/8/8/8/8/8/8/R3K3 w KQkq - 0 1", false, {2}},            // rook missing on h1
        {"r3k2r/8/8/8/8/8/8/R4K1R w KQkq - 0 1", false, {}},            // king not at home
        {"1r2k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", false, {62}},         // rook not on a8
    };
    for (const castling_case& c : cases) {
        const bitboards::board_setup setup = set_position(c.fen);
        move::search_node node;
        // The fourth argument of start_node sets quiescence mode; the castle rights come from the
        // FEN.
        start_node(node, no_square, setup.castle_flags, c.quiescence);
        const bitboard kings = setup.side == white ? bitboards::white_kings_i : bitboards::black_kings_i;
        move::gen_moves_local(node, kings, bitboards::king, setup.side);
        EXPECT_EQ(castling_targets(node), c.king_targets) << c.fen << (c.quiescence ? " quiescence" : "");
    }
}

// Any color value other than white generates Black's moves: a side of 0 gives the same 20 quiet
// moves, in the same order, as black, starting from a7 (48).
TEST(Generation, AnySideButWhiteGeneratesBlack) {
    const bitboards::board_setup setup = set_position(bitboards::start_fen);
    move::search_node as_black, as_other;
    start_node(as_black, no_square, setup.castle_flags);
    start_node(as_other, no_square, setup.castle_flags);
    move::gen_node_moves(as_black, black);
    move::gen_node_moves(as_other, 0);
    ASSERT_EQ(as_other.quiet_list.count, 20);
    ASSERT_EQ(as_black.quiet_list.count, 20);
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(as_other.quiet_list.entries[i].from, as_black.quiet_list.entries[i].from);
        EXPECT_EQ(as_other.quiet_list.entries[i].to, as_black.quiet_list.entries[i].to);
    }
    EXPECT_EQ(as_black.quiet_list.entries[0].from, 48);
}

TEST(Generation, FullListKeepsItsCapacity) {
    // A list nearly full: the first appends fill it, the rest are dropped.
    const bitboards::board_setup setup = set_position(bitboards::start_fen);
    move::search_node node;
    start_node(node, no_square, setup.castle_flags);
    constexpr int room = 3;
    // Only room slots remain, so of the start position's 20 quiet moves the first three in order
    // (a2a3, a2a4, b2b3) are stored; the other 17 are dropped and count stays at
    // move_list_capacity.
    node.quiet_list.count = move_list_capacity - room;
    // A sentinel with -7 in from, to and score, values no start-position move can have, shows that
    // the dropped appends wrote nothing into the first bad_list slot.
    node.bad_list.entries[0] = move_entry{-7, -7, -7};
    move::gen_node_moves(node, setup.side);
    EXPECT_EQ(node.quiet_list.count, move_list_capacity);
    EXPECT_EQ(node.quiet_list.entries[move_list_capacity - room].to, 16);      // a2a3
    EXPECT_EQ(node.quiet_list.entries[move_list_capacity - 1].to, 17);         // b2b3
    EXPECT_EQ(node.bad_list.count, 0);
    EXPECT_EQ(node.bad_list.entries[0].from, -7);  // nothing written past the list
}

struct check_case {
    std::string_view fen;
    color side;
    // Whether the king of side is attacked; a side of 0 is expected to be handled like black.
    bool in_check;
};

// is_in_check must agree with the naive attack test for each attacker kind and for blocked lines;
// for example, a black pawn on d2 attacks e1 but one on e2 does not.
TEST(InCheck, MatchesNaiveAttackTest) {
    const check_case cases[] = {
        {"4k3/8/8/8/8/5n2/8/4K3 w - - 0 1", white, true},      // knight
        {"4k3/8/8/8/4r3/8/4N3/4K3 w - - 0 1", white, false},   // rook blocked
        {"4k3/8/8/8/4r3/8/8/4K3 w - - 0 1", white, true},
        {"4k3/8/8/8/8/8/3p4/4K3 w - - 0 1", white, true},      // pawn
        {"4k3/8/8/8/8/8/4p3/4K3 w - - 0 1", white, false},
        {"4k3/3P4/8/8/8/8/8/4K3 b - - 0 1", black, true},
        {"4k3/8/8/8/B7/8/8/4K3 b - - 0 1", black, true},       // bishop a4-e8
        {"4k3/8/8/2n5/B7/8/8/4K3 b - - 0 1", black, true},     // c5 is off the diagonal
        {"4k3/3n4/8/8/B7/8/8/4K3 b - - 0 1", black, false},    // d7 blocks
        {"4k3/8/8/8/8/8/8/3QK3 b - - 0 1", black, false},
        {"3k4/8/8/8/8/8/8/3QK3 b - - 0 1", black, true},       // queen on the file
        {"8/8/8/8/8/8/8/3kK3 b - - 0 1", 0, true},              // any other side is Black
    };
    for (const check_case& c : cases) {
        set_position(c.fen);
        EXPECT_EQ(move::is_in_check(c.side), c.in_check) << c.fen;
        // The naive helpers are given black explicitly for any non-white side; in the last case
        // the kings on d1 and e1 touch, so the black king counts as attacked.
        const color side = c.side == white ? white : black;
        EXPECT_EQ(naive_attacked(naive_king_square(side), -side), c.in_check) << c.fen;
    }
}

}  // namespace
