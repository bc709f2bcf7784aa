// The search's make and unmake: bit-for-bit restoration and the incremental
// key over every pseudo-legal move of a table of positions, board
// consistency after each make, the results of the special moves, the
// quiescence rule and the count of makes.
#include <gtest/gtest.h>

#include <string_view>
#include <vector>

#include "move/perft.hpp"

namespace {

using namespace movegen_test;
using bitboards::black;
using bitboards::white;

// A test position with its en passant target given apart from the FEN, as a square index or
// no_square.
struct position_case {
    std::string_view fen;
    std::int32_t ep_square;
};

// Quiet moves, captures, both promotions, en passant and the four castlings.
const position_case positions[] = {
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", no_square},
    {"r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1", no_square},
    {"r2q1rk1/pP1p2pp/Q4n2/bbp1p3/Np6/1B3NBn/pPPP1PPP/R3K2R b KQ - 0 1", no_square},
    {"r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R w KQkq - 0 1", no_square},
    {"r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R b KQkq - 0 1", no_square},
    {"rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq - 0 1", 45},
    {"rnbqkbnr/pppp1ppp/8/8/3Pp3/8/PPP1PPPP/RNBQKBNR b KQkq - 0 1", 19},
    {"r3k2r/1P4P1/8/8/8/8/1p4p1/R3K2R w KQkq - 0 1", no_square},
    {"r3k2r/1P4P1/8/8/8/8/1p4p1/R3K2R b KQkq - 0 1", no_square},
    {"4k3/8/8/8/8/8/4q3/4K3 w - - 0 1", no_square},  // in check: the king takes the queen
};

// The position's boards recomputed from chess_board alone.
position_image image_from_board() {
    // Starts from all-zero boards and adds each occupied square to its piece board, its colour
    // board, the plain occupancy and the three rotated occupancies.
    position_image image{};
    image.board = bitboards::chess_board;
    for (square s = 0; s < 64; ++s) {
        const piece_code code = bitboards::chess_board[s];
        if (code == bitboards::empty) continue;
        // pieces is indexed by the full piece code, so the white and black pieces of one kind fill
        // separate boards.
        image.pieces[code] |= bitboards::set_mask_i[s];
        (bitboards::piece_color(code) == white ? image.white : image.black) |= bitboards::set_mask_i[s];
        image.all |= bitboards::set_mask_i[s];
        image.all_90 |= bitboards::set_mask_90_i[s];
        image.all_45r |= bitboards::set_mask_45r_i[s];
        image.all_45l |= bitboards::set_mask_45l_i[s];
    }
    // The key is copied from the live key, so comparing against take_image checks only the boards;
    // the key is checked separately against fresh_key.
    image.key = bitboards::z_i;
    return image;
}

// Rebuilds the key from the whole position through make_z_i for the given side to move, then puts
// the incremental key back so the check leaves the state under test as it was.
std::uint64_t fresh_key(color side_to_move) {
    const std::uint64_t kept = bitboards::z_i;
    hash::make_z_i(side_to_move);
    const std::uint64_t fresh = bitboards::z_i;
    bitboards::z_i = kept;
    return fresh;
}

// Every pseudo-legal move of side: targets of every piece, and the castlings
// that the generation lists.
std::vector<std::pair<square, square>> all_moves(color side, const move::search_node& listed) {
    std::vector<std::pair<square, square>> moves;
    // The naive finder gives every piece's targets, using the node's ep square; castlings are
    // added only from the generator's good_list, matched by their king shape and empty target,
    // skipping slot 0.
    for (const naive_move& m : naive_moves(side, listed.ep_square)) moves.push_back({m.from, m.to});
    for (int i = 1; i < listed.good_list.count; ++i) {
        const move_entry& e = listed.good_list.entries[i];
        if ((e.from == 4 || e.from == 60) && (e.to == e.from + 2 || e.to == e.from - 2) &&
            bitboards::chess_board[e.to] == bitboards::empty) {
            moves.push_back({e.from, e.to});
        }
    }
    return moves;
}

TEST(Make, UnmakeRestoresEverythingAndTheKeyStaysExact) {
    int castlings = 0, promotions = 0, en_passants = 0;
    for (const position_case& p : positions) {
        const bitboards::board_setup setup = set_position(p.fen);
        const color side = setup.side;
        move::search_node node;
        start_node(node, p.ep_square, setup.castle_flags);
        move::gen_node_moves(node, side);
        // Taken after generation, which does its own makes and unmakes, so each undo is compared
        // with the state the walk starts from.
        const position_image before = take_image();
        for (const auto& [from, to] : all_moves(side, node)) {
            const piece_code piece = bitboards::chess_board[from];
            // With test_only false and a node outside quiescence, legal here depends only on the
            // mover's king safety.
            const move_result made = move::do_move(node, from, to, side, false);
            EXPECT_EQ(take_image(), image_from_board()) << p.fen << " " << from << "-" << to;
            // After the make the opponent is to move, so the fresh key is built for -side.
            EXPECT_EQ(bitboards::z_i, fresh_key(-side)) << p.fen << " " << from << "-" << to;
            EXPECT_EQ(made.legal, !naive_attacked(naive_king_square(side), -side))
                << p.fen << " " << from << "-" << to;
            // The low three bits of the code give the piece kind for both colours; a king moving
            // two squares is a castling.
            castlings += (piece & 7) == bitboards::king && (to - from == 2 || from - to == 2);
            promotions += made.promoted;
            // An en passant capture is counted only when a pawn lands on the ep target.
            en_passants += to == p.ep_square && (piece & 7) == bitboards::pawn;
            move::undo_move(node, from, to, side, made.captured, made.promoted);
            // ASSERT ends the test at the first failed restore, since every later move would start
            // from a wrong position.
            ASSERT_EQ(take_image(), before) << p.fen << " " << from << "-" << to;
        }
    }
    // The table reaches every kind of move.
    EXPECT_GE(castlings, 4);
    // The two 1P4P1 positions give eight by themselves: each has two pawns on the seventh rank,
    // each with a straight promotion and a capture of the corner rook.
    EXPECT_GE(promotions, 8);
    EXPECT_GE(en_passants, 2);
}

struct special_case {
    std::string_view fen;
    std::int32_t node_ep;
    castle_flags_t node_flags;
    square from, to;
    piece_code captured;
    bool promoted;
    std::int32_t ep_square;
    castle_flags_t flags;
    std::vector<std::pair<square, piece_code>> after;  // squares to check after the make
};

TEST(Make, ResultsOfSpecialMoves) {
    using namespace bitboards;
    // Flag values traced from the cases: KQkq is 0x0F, with White's rights in the low two bits and
    // Black's in the next two (rook h1 takes h8: 0x0F loses 0x01 and 0x04, giving 0x0A), and
    // castling sets one bit above them: 0x10 or 0x20 for White, 0x40 or 0x80 for Black; a double
    // step sets the ep square even with no enemy pawn to take (e2e4 from the start gives 20).
    const special_case cases[] = {
        {start_fen, no_square, 0x0F, 12, 28, empty, false, 20, 0x0F, {{12, empty}, {28, pawn}}},
        {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1", no_square, 0x0F, 51, 35,
         empty, false, 43, 0x0F, {{35, black_pawn}}},
        // En passant: the pawn on d5 leaves, captured 9.
        {"4k3/8/8/3pP3/8/8/8/4K3 w - - 0 1", 43, 0, 36, 43, black_pawn, false, no_square, 0,
         {{43, pawn}, {35, empty}, {36, empty}}},
        {"4k3/8/8/8/3pP3/8/8/4K3 b - - 0 1", 20, 0, 27, 20, pawn, false, no_square, 0,
         {{20, black_pawn}, {28, empty}, {27, empty}}},
        // Castlings: rook moved, rights cleared, castled bit set.
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", no_square, 0x0F, 4, 6, empty, false, no_square,
         0x1C, {{6, king}, {5, rook}, {7, empty}, {4, empty}}},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", no_square, 0x0F, 4, 2, empty, false, no_square,
         0x2C, {{2, king}, {3, rook}, {0, empty}}},
        {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", no_square, 0x0C, 60, 58, empty, false, no_square,
         0x80, {{58, black_king}, {59, black_rook}, {56, empty}}},
        {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", no_square, 0x0F, 60, 62, empty, false, no_square,
         0x43, {{62, black_king}, {61, black_rook}, {63, empty}}},
        // Rights: a rook taken on h8, a piece landing on a1, a king step.
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", no_square, 0x0F, 7, 63, black_rook, false,
         no_square, 0x0A, {{63, rook}}},
        {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", no_square, 0x0F, 56, 0, rook, false, no_square,
         0x05, {{0, black_rook}}},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", no_square, 0x0F, 4, 12, empty, false, no_square,
         0x0C, {{12, king}, {7, rook}}},
        // Promotions, with and without capture.
        {"4k2r/6P1/8/8/8/8/8/4K3 w k - 0 1", no_square, 0x04, 54, 63, black_rook, true, no_square,
         0x00, {{63, queen}, {54, empty}}},
        {"r3k3/8/8/8/8/8/1p6/4K3 b - - 0 1", no_square, 0, 9, 1, empty, true, no_square, 0,
         {{1, black_queen}, {9, empty}}},
    };
    for (const special_case& c : cases) {
        const bitboards::board_setup setup = set_position(c.fen);
        const position_image before = take_image();
        move::search_node node;
        // The node's ep square and flags are the inputs from which the make derives the result's
        // ep square and castle flags.
        start_node(node, c.node_ep, c.node_flags);
        const move_result made = move::do_move(node, c.from, c.to, setup.side, false);
        EXPECT_EQ(made.captured, c.captured) << c.fen;
        EXPECT_EQ(made.promoted, c.promoted) << c.fen;
        EXPECT_EQ(made.ep_square, c.ep_square) << c.fen;
        EXPECT_EQ(made.castle_flags, c.flags) << c.fen;
        EXPECT_TRUE(made.legal) << c.fen;
        // Only the squares named in after are checked, such as the captured pawn's square beside
        // the en passant target.
        for (const auto& [s, code] : c.after) EXPECT_EQ(bitboards::chess_board[s], code) << c.fen << " " << s;
        // Matching the from-scratch key also covers the rook's move in castling and the pawn
        // removed by en passant.
        EXPECT_EQ(bitboards::z_i, fresh_key(-setup.side)) << c.fen;
        move::undo_move(node, c.from, c.to, setup.side, made.captured, made.promoted);
        EXPECT_EQ(take_image(), before) << c.fen;
    }
}

TEST(Make, PromotionKeyTerms) {
    set_position("4k2r/6P1/8/8/8/8/8/4K3 w k - 0 1");
    const std::uint64_t key = bitboards::z_i;
    move::search_node node;
    start_node(node, no_square, 0x04);
    // g7 takes h8 and promotes; the key may change by exactly four XORed terms, one on 54, two on
    // 63 and z_c, and by nothing else.
    move::do_move(node, 54, 63, white, false);
    EXPECT_EQ(bitboards::z_i ^ key, bitboards::z_p[54][1] ^ bitboards::z_p[63][7] ^
                                        bitboards::z_p[63][14] ^ bitboards::z_c);
}

struct legality_case {
    std::string_view fen;
    bool quiescence;
    bool test_only;
    // test_only is passed to do_move; it lifts the quiescence rule but not the king-safety rule.
    square from, to;
    bool legal;
};

TEST(Make, LegalityAndTheQuiescenceRule) {
    // In quiescence a non-capture is legal only if it gives check, whether directly, by discovery,
    // through the promoted queen or through the castled rook; for example, a queen on a8 checks d5
    // along the diagonal but not e6.
    const legality_case cases[] = {
        // A quiet move without check: legal in full width, not in quiescence, legal in test mode.
        {"4k3/8/8/8/8/8/8/R3K3 w - - 0 1", false, false, 0, 1, true},
        {"4k3/8/8/8/8/8/8/R3K3 w - - 0 1", true, false, 0, 1, false},
        {"4k3/8/8/8/8/8/8/R3K3 w - - 0 1", true, true, 0, 1, true},
        // A quiet move that checks, and a discovered check.
        {"4k3/8/8/8/8/8/8/R3K3 w - - 0 1", true, false, 0, 56, true},
        {"4k3/8/8/8/8/8/4N3/4RK2 w - - 0 1", true, false, 12, 29, true},
        // A quiet promotion and a castling without check are rejected in quiescence.
        {"8/P7/4k3/8/8/8/8/4K3 w - - 0 1", true, false, 48, 56, false},
        {"8/P7/8/3k4/8/8/8/4K3 w - - 0 1", true, false, 48, 56, true},
        {"r3k3/8/8/8/8/8/8/4K2R w K - 0 1", true, false, 4, 6, false},
        {"5k2/8/8/8/8/8/8/4K2R w K - 0 1", true, false, 4, 6, true},
        // A capture that leaves the king safe is legal without check.
        {"4k3/8/8/8/8/8/p7/R3K3 w - - 0 1", true, false, 0, 8, true},
        // Exposing the own king is illegal in every mode.
        {"4k3/4r3/8/8/8/8/4N3/4K3 w - - 0 1", false, false, 12, 29, false},
        {"4k3/4r3/8/8/8/8/4N3/4K3 w - - 0 1", true, true, 12, 29, false},
        {"4k3/4r3/8/8/8/8/4N3/4K3 w - - 0 1", false, false, 4, 3, true},
    };
    for (const legality_case& c : cases) {
        const bitboards::board_setup setup = set_position(c.fen);
        const position_image before = take_image();
        move::search_node node;
        start_node(node, no_square, setup.castle_flags, c.quiescence);
        const std::uint64_t made_before = move::nb_moves_made;
        const move_result made = move::do_move(node, c.from, c.to, setup.side, c.test_only);
        EXPECT_EQ(made.legal, c.legal) << c.fen << " " << c.from << "-" << c.to;
        // Each do_move counts one make, whether the move is legal or not and in test mode too;
        // undo_move counts none.
        EXPECT_EQ(move::nb_moves_made - made_before, 1u);
        move::undo_move(node, c.from, c.to, setup.side, made.captured, made.promoted);
        EXPECT_EQ(move::nb_moves_made - made_before, 1u);
        EXPECT_EQ(take_image(), before) << c.fen;
    }
}

TEST(Make, IllegalMoveStaysMadeUntilUnmade) {
    const bitboards::board_setup setup = set_position("4k3/4r3/8/8/8/8/4N3/4K3 w - - 0 1");
    move::search_node node;
    start_node(node, no_square, 0);
    // The knight leaves the pin on the e-file, and do_move reports it illegal without taking it
    // back; only undo_move restores the board.
    const move_result made = move::do_move(node, 12, 29, setup.side, false);
    EXPECT_FALSE(made.legal);
    EXPECT_EQ(bitboards::chess_board[29], bitboards::knight);
    EXPECT_EQ(bitboards::chess_board[12], bitboards::empty);
}

// nb_moves_made over a search-like walk: one per make, none per unmake, and
// the generation's share is the number of capture targets.
TEST(Make, CountOfMakesOverAWalk) {
    for (const position_case& p : positions) {
        const bitboards::board_setup setup = set_position(p.fen);
        int captures = 0;
        for (const naive_move& m : naive_moves(setup.side, p.ep_square)) captures += m.capture;
        move::search_node node;
        start_node(node, p.ep_square, setup.castle_flags);
        // Read before generation, so the count includes the generator's makes, one per naive
        // capture whether legal or not, plus one make for each listed move walked below.
        const std::uint64_t start = move::nb_moves_made;
        move::gen_node_moves(node, setup.side);
        // Every listed move across the three lists, leaving out good_list's slot 0.
        const int listed = node.good_list.count - 1 + node.bad_list.count + node.quiet_list.count;
        for (const move_list* list : {&node.good_list, &node.bad_list, &node.quiet_list}) {
            // good_list is walked from index 1, because its slot 0 holds no move.
            for (int i = list == &node.good_list ? 1 : 0; i < list->count; ++i) {
                const move_entry& e = list->entries[i];
                const move_result made = move::do_move(node, e.from, e.to, setup.side, false);
                move::undo_move(node, e.from, e.to, setup.side, made.captured, made.promoted);
            }
        }
        EXPECT_EQ(move::nb_moves_made - start, static_cast<std::uint64_t>(captures + listed)) << p.fen;
    }
}

}  // namespace
