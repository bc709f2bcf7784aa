// Attackers of a square against a naive computation that walks the board
// array piece by piece, the piece tests, and the lookups' edge cases.
#include <gtest/gtest.h>

#include <cstdlib>

#include "board_fixture.hpp"

namespace {

using namespace board_test;
namespace bb = bitboards;

// True when every square strictly between a and b (on one line) is empty.
bool clear_between(square a, square b) {
    // Each of dr and df is the sign of the difference, -1, 0 or 1, so one step of dr*8+df moves
    // one square toward b along a rank, file or diagonal; from a1 (0) to d4 (27) both are 1 and
    // the step is 9.
    const int dr = (rank_of(b) > rank_of(a)) - (rank_of(b) < rank_of(a));
    const int df = (file_of(b) > file_of(a)) - (file_of(b) < file_of(a));
    // The walk starts one step past a and stops before b, so neither end square is checked; a and
    // b must share a line, or the loop never meets b.
    for (square s = a + dr * 8 + df; s != b; s += dr * 8 + df) {
        if (bb::chess_board[s] != bb::empty) return false;
    }
    return true;
}

// Does the piece on t attack s? Read from the board array only.
bool naive_attacks(square t, square s, bool& by_orthogonal, bool& by_diagonal) {
    by_orthogonal = by_diagonal = false;
    // Only the board array is read, so this reference stays independent of the bitboards and
    // attack tables under test.
    const piece_code code = bb::chess_board[t];
    if (code == bb::empty || t == s) return false;
    // The low three bits give the kind, and codes below 8 are white, as the piece tests below also
    // check.
    const int kind = code & 7;
    const int dr = rank_of(s) - rank_of(t), df = file_of(s) - file_of(t);
    const int ar = std::abs(dr), af = std::abs(df);
    const bool is_white = code < 8;
    switch (kind) {
        // A pawn attacks only the two squares diagonally ahead: one rank up for white, one rank
        // down for black. Pawns, knights and kings need no path check and never set the two flags.
        case bb::pawn: return af == 1 && dr == (is_white ? 1 : -1);
        case bb::knight: return (ar == 1 && af == 2) || (ar == 2 && af == 1);
        case bb::king: return ar <= 1 && af <= 1;
        default: break;
    }
    // The && short-circuits, so clear_between only ever gets squares on a shared line; a rook on
    // d1 attacks d5 only if d2, d3 and d4 are empty.
    const bool straight = (ar == 0 || af == 0) && clear_between(t, s);
    const bool diagonal = ar == af && clear_between(t, s);
    // A queen may qualify both ways, but s lies on at most one line through t, so at most one flag
    // ends up true.
    by_orthogonal = (kind == bb::rook || kind == bb::queen) && straight;
    by_diagonal = (kind == bb::bishop || kind == bb::queen) && diagonal;
    return by_orthogonal || by_diagonal;
}

// Each position runs the full 64-by-64 comparison, with pieces of both colours on open and blocked
// lines.
const char* const positions[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "r3k2r/1b1q1n1p/2N5/3Pp3/8/5B2/PQ3PPP/R3K2R b Kq - 3 17",
    "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP1B1PPP/R2QKB1R w KQ - 0 8",
    "4k3/8/3q4/8/1Q1n1B2/8/3R4/4K3 w - - 0 1",
    "q6k/1P4P1/8/3pP3/2R1r3/8/1p4p1/Q3K2B b - - 0 1",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
};

class Attacks : public ::testing::TestWithParam<const char*> {};

// For every target s the expected sets are built by asking the naive test about every t; then each
// lookup under test is compared with them, and the trace names the failing square.
TEST_P(Attacks, AttackersOfEverySquareMatchNaiveWalk) {
    set_up(GetParam());
    for (square s = 0; s < 64; ++s) {
        bitboard white = 0, black = 0, white_ortho = 0, black_ortho = 0, white_diag = 0,
                 black_diag = 0;
        for (square t = 0; t < 64; ++t) {
            bool ortho = false, diag = false;
            if (!naive_attacks(t, s, ortho, diag)) continue;
            const bool is_white = bb::chess_board[t] < 8;
            (is_white ? white : black) |= bit_of(t);
            // Only sliders set ortho or diag, so pawns, knights and kings appear in the
            // all-attackers sets but never in these.
            if (ortho) (is_white ? white_ortho : black_ortho) |= bit_of(t);
            if (diag) (is_white ? white_diag : black_diag) |= bit_of(t);
        }
        SCOPED_TRACE(::testing::Message() << "square " << s);
        EXPECT_EQ(bb::white_attacks_to(s), white);
        EXPECT_EQ(bb::black_attacks_to(s), black);
        // all_attacks_to must give in one call what the two per-colour lookups give separately.
        const bb::attack_pair all = bb::all_attacks_to(s);
        EXPECT_EQ(all.by_white, white);
        EXPECT_EQ(all.by_black, black);
        const bb::attack_pair ortho = bb::all_ortho_attacks_to(s);
        EXPECT_EQ(ortho.by_white, white_ortho);
        EXPECT_EQ(ortho.by_black, black_ortho);
        const bb::attack_pair diag = bb::all_diag_attacks_to(s);
        EXPECT_EQ(diag.by_white, white_diag);
        EXPECT_EQ(diag.by_black, black_diag);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, Attacks, ::testing::ValuesIn(positions));

TEST(AttackLookups, StartPositionIndexesAndE3) {
    set_up(bb::start_fen);
    // find_rank returns the occupancy byte of a square's rank: rank 1 is full in the start
    // position, and the rank of square 16 is empty.
    EXPECT_EQ(bb::find_rank(0), 0xFF);
    EXPECT_EQ(bb::find_rank(16), 0);
    // In the 90-degree layout the a-file byte puts a8 at bit 0 and a1 at bit 7 (see bit_90 in the
    // rotated tests), so the occupied a1, a2, a7 and a8 give 0xC3.
    EXPECT_EQ(bb::find_rank_90(0), 0xC3);
    // Square 20 is e3. Only the d2 and f2 pawns reach it; the g1 knight covers e2, f3 and h3, and
    // the e2 pawn only pushes.
    EXPECT_EQ(bb::white_attacks_to(20), bit_of(11) | bit_of(13));  // d2, f2
    EXPECT_EQ(bb::black_attacks_to(20), 0u);
}

TEST(AttackLookups, RookStopsAtFirstBlockers) {
    // The first blocker in each direction is included whatever its colour: a2 to a4 up the file,
    // and b1 to d1 along the rank.
    set_up("4k3/8/8/8/p7/8/8/R2n2K1 w - - 0 1");  // rook a1, pieces on a4 and d1
    const square a1 = 0;
    const bitboard expected = bit_of(8) | bit_of(16) | bit_of(24) | bit_of(1) | bit_of(2) | bit_of(3);
    EXPECT_EQ(bb::ortho_attacks(a1), expected);
}

// The exchange evaluation lifts pieces off the occupancy boards only; the
// lookups must then see through the vacated square.
TEST(AttackLookups, SeesThroughSquareTakenOffOccupancy) {
    set_up("4k3/8/8/8/p7/8/8/R3K2B w - - 0 1");  // rook a1, pawn a4, bishop h1
    const square a6 = 40, a4 = 24, a8 = 56;
    // Before the lift, the a4 pawn stops the rook at a4, so nothing white reaches a6.
    EXPECT_EQ(bb::white_attacks_to(a6), 0u);
    // All four layouts get the same square toggled so they stay in step. The pawn stays on its
    // piece board and in the board array.
    bb::all_pieces_i ^= bb::set_mask_i[a4];
    bb::all_pieces_90_i ^= bb::set_mask_90_i[a4];
    bb::all_pieces_45r_i ^= bb::set_mask_45r_i[a4];
    bb::all_pieces_45l_i ^= bb::set_mask_45l_i[a4];
    EXPECT_EQ(bb::white_attacks_to(a6), bit_of(0));
    // a8 is reached by the rook up the now open a-file as well.
    EXPECT_EQ(bb::white_attacks_to(a8), bit_of(0) | bit_of(7));  // h1 bishop along a8..h1
}

TEST(PieceTests, ColourAndMovementKinds) {
    struct code_case {
        piece_code code;
        color colour;
        bool sliding, diagonal, orthogonal;
    };
    // The flags follow the bits of the kind: bit 2 sliding, bit 0 diagonal, bit 1 orthogonal. So
    // the pawn and king count as diagonal movers, and the knight and king as orthogonal ones,
    // though none of them slides. Codes below 8 get colour 1, the others -1.
    const code_case cases[] = {
        {0, 1, false, false, false},   {1, 1, false, true, false},   {2, 1, false, false, true},
        {3, 1, false, true, true},     {5, 1, true, true, false},    {6, 1, true, false, true},
        {7, 1, true, true, true},      {9, -1, false, true, false},  {10, -1, false, false, true},
        {11, -1, false, true, true},   {13, -1, true, true, false},  {14, -1, true, false, true},
        {15, -1, true, true, true},
    };
    for (const code_case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.code));
        EXPECT_EQ(bb::piece_color(c.code), c.colour);
        EXPECT_EQ(bb::sliding_mover(c.code), c.sliding);
        EXPECT_EQ(bb::bishop_mover(c.code), c.diagonal);
        EXPECT_EQ(bb::rook_mover(c.code), c.orthogonal);
    }
}

// all_boards is indexed by piece code. Codes 4, 8 and 12 carry no piece and hold nullptr, which
// loops over all 16 codes must skip.
TEST(BoardAccess, TablesByCodeAndColour) {
    EXPECT_EQ(bb::all_boards[bb::white_pawn], &bb::white_pawns_i);
    EXPECT_EQ(bb::all_boards[bb::white_king], &bb::white_kings_i);
    EXPECT_EQ(bb::all_boards[bb::black_bishop], &bb::black_bishops_i);
    EXPECT_EQ(bb::all_boards[bb::black_queen], &bb::black_queens_i);
    EXPECT_EQ(bb::all_boards[4], nullptr);
    EXPECT_EQ(bb::all_boards[8], nullptr);
    EXPECT_EQ(bb::all_boards[12], nullptr);
    EXPECT_EQ(bb::all_color_boards[bb::white], &bb::white_pieces_i);
    EXPECT_EQ(bb::all_color_boards[bb::black], &bb::black_pieces_i);
    EXPECT_EQ(bb::all_color_boards[0], nullptr);
}

}  // namespace
