// Rotated occupancy layouts, masks and attack tables against independent
// references: layouts enumerated square by square, slider attacks by plain
// ray walks over many random occupancies, leapers by their move geometry.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <random>

#include "board_fixture.hpp"

namespace {

using namespace board_test;
namespace bb = bitboards;

// Bit of each square in a diagonal layout, by enumerating the diagonals in
// order and their squares by rising rank (45r) or rising file (45l).
struct layouts {
    // Entries are bit positions 0..63; the constructor numbers the squares once, in the
    // enumeration order below.
    std::array<int, 64> bit_45r{};
    std::array<int, 64> bit_45l{};
    layouts() {
        int k = 0;
        // 7 - (f - r) maps f - r from 7 down to -7 onto d = 0..14, so diagonal 0 is h1 alone and
        // diagonal 14 is a8 alone; the numbering continues across diagonals.
        for (int d = 0; d < 15; ++d)
            for (int r = 0; r < 8; ++r)
                for (int f = 0; f < 8; ++f)
                    if (7 - (f - r) == d) bit_45r[r * 8 + f] = k++;
        k = 0;
        // Here r + f is the diagonal number, so diagonal 0 is a1 and 14 is h8; the squares of one
        // diagonal are numbered by rising file.
        for (int d = 0; d < 15; ++d)
            for (int f = 0; f < 8; ++f)
                for (int r = 0; r < 8; ++r)
                    if (r + f == d) bit_45l[r * 8 + f] = k++;
    }
};
// Built once during static initialisation, before any test runs.
const layouts ref;

// Each file becomes one byte with rank 8 at its low bit: a8 maps to 0, a1 to 7, h1 to 63.
int bit_90(square s) { return file_of(s) * 8 + 7 - rank_of(s); }

// Rebuilds a layout by sending each set square to its bit through `to`. This is the plain
// per-square reference for the rotated boards.
std::uint64_t rotate(bitboard occ, int (*to)(square)) {
    std::uint64_t out = 0;
    for (square s = 0; s < 64; ++s)
        if (occ & bit_of(s)) out |= std::uint64_t{1} << to(s);
    return out;
}
int to_45r_ref(square s) { return ref.bit_45r[s]; }
int to_45l_ref(square s) { return ref.bit_45l[s]; }

class Rotated : public ::testing::Test {
protected:
    // Built once for the whole suite. Later tests only rewrite occupancy, so the masks and attack
    // tables they read stay those from init_masks and init_attacks.
    static void SetUpTestSuite() { set_up(bb::start_fen); }
    // Replaces the occupancy (the piece boards are irrelevant here).
    static void set_occupancy(bitboard occ) {
        // Only all_pieces_i is replaced; init_rotated_boards must then derive the three rotated
        // boards from it, and the tests compare them with rotate.
        bb::all_pieces_i = occ;
        bb::init_rotated_boards();
    }
};

TEST_F(Rotated, CornerBitsOfTheDiagonalLayouts) {
    // a1 lies on 45r diagonal 7. Diagonals 0 to 6 hold 1 + 2 + ... + 7 = 28 squares, so a1 gets
    // bit 28, and h8, last on the same diagonal, gets 35.
    EXPECT_EQ(bb::to_45r[0], 28);
    EXPECT_EQ(bb::to_45l[0], 0);
    EXPECT_EQ(bb::to_45r[7], 0);
    // h1 is on 45l diagonal 7, whose numbering starts at 28 with a8 and rises by file, so h1, its
    // eighth square, gets 35.
    EXPECT_EQ(bb::to_45l[7], 35);
    EXPECT_EQ(bb::to_45r[56], 63);
    EXPECT_EQ(bb::to_45l[56], 28);
    EXPECT_EQ(bb::to_45r[63], 35);
    EXPECT_EQ(bb::to_45l[63], 63);
    for (square s = 0; s < 64; ++s) {
        EXPECT_EQ(bb::to_45r[s], ref.bit_45r[s]) << s;
        EXPECT_EQ(bb::to_45l[s], ref.bit_45l[s]) << s;
        // from_45r and from_45l must invert the forward tables for every square.
        EXPECT_EQ(bb::from_45r[bb::to_45r[s]], s);
        EXPECT_EQ(bb::from_45l[bb::to_45l[s]], s);
    }
}

TEST_F(Rotated, MasksAreSingleBitsOfEachLayout) {
    for (square s = 0; s < 64; ++s) {
        EXPECT_EQ(bb::set_mask_i[s], bit_of(s));
        // set_mask_i is the plain bit; the others are one bit each, at the square's position in
        // the 90, 45r and 45l layouts.
        EXPECT_EQ(bb::set_mask_90_i[s], std::uint64_t{1} << bit_90(s));
        EXPECT_EQ(bb::set_mask_45r_i[s], std::uint64_t{1} << ref.bit_45r[s]);
        EXPECT_EQ(bb::set_mask_45l_i[s], std::uint64_t{1} << ref.bit_45l[s]);
    }
}

TEST_F(Rotated, RandomOccupanciesMatchRayWalks) {
    std::mt19937_64 rng(12345);
    for (int i = 0; i < 3000; ++i) {
        bitboard occ = rng();
        // Each extra & with an independent random word halves the expected density, giving about
        // 1/2, 1/4, 1/8 and 1/32 of the squares set.
        switch (i % 4) {  // vary the density: dense, half, sparse, very sparse
            case 1: occ &= rng(); break;
            case 2: occ &= rng() & rng(); break;
            case 3: occ &= rng() & rng() & rng() & rng(); break;
            default: break;
        }
        set_occupancy(occ);
        // The rotated boards are checked first because every lookup below indexes its table with
        // bits taken from them.
        ASSERT_EQ(bb::all_pieces_90_i, rotate(occ, bit_90));
        ASSERT_EQ(bb::all_pieces_45r_i, rotate(occ, to_45r_ref));
        ASSERT_EQ(bb::all_pieces_45l_i, rotate(occ, to_45l_ref));

        for (square s = 0; s < 64; ++s) {
            SCOPED_TRACE(::testing::Message() << "occupancy " << occ << " square " << s);
            // The line's occupancy, as read by each find_rank variant, selects the table row. The
            // result must equal the two rays walked from s, each including its first blocker.
            const bitboard rank_set = bb::rank_attacks_i[s][bb::find_rank(s)];
            const bitboard file_set = bb::rank_attacks_90_i[s][bb::find_rank_90(s)];
            const bitboard r45_set = bb::rank_attacks_45r_i[s][bb::find_rank_45r(s)];
            const bitboard l45_set = bb::rank_attacks_45l_i[s][bb::find_rank_45l(s)];
            ASSERT_EQ(rank_set, ray(s, 0, 1, occ) | ray(s, 0, -1, occ));
            ASSERT_EQ(file_set, ray(s, 1, 0, occ) | ray(s, -1, 0, occ));
            // 45r diagonals keep file - rank constant, 45l ones rank + file.
            ASSERT_EQ(r45_set, ray(s, 1, 1, occ) | ray(s, -1, -1, occ));
            ASSERT_EQ(l45_set, ray(s, 1, -1, occ) | ray(s, -1, 1, occ));
            // Each mobility table stores the popcount of the matching attack set, for example 7
            // for a rook on a1 along an empty first rank.
            ASSERT_EQ(bb::rank_mobility[s][bb::find_rank(s)], bitscan::count_bits(rank_set));
            ASSERT_EQ(bb::rank_mobility_90[s][bb::find_rank_90(s)], bitscan::count_bits(file_set));
            ASSERT_EQ(bb::rank_mobility_45r[s][bb::find_rank_45r(s)], bitscan::count_bits(r45_set));
            ASSERT_EQ(bb::rank_mobility_45l[s][bb::find_rank_45l(s)], bitscan::count_bits(l45_set));
            // ortho_attacks and diag_attacks must join the rank and file sets, and the two
            // diagonal sets, into full rook and bishop sets.
            ASSERT_EQ(bb::ortho_attacks(s), rook_rays(s, occ));
            ASSERT_EQ(bb::diag_attacks(s), bishop_rays(s, occ));
        }
    }
}

// The makes keep the rotated boards in step by toggling mask bits; toggling
// squares one at a time must agree with a full rebuild.
TEST_F(Rotated, MaskTogglesAgreeWithRebuild) {
    // Starts from an empty occupancy. XOR with the same mask twice empties a square again, so the
    // random sequence both adds and removes pieces.
    std::mt19937 rng(99);
    set_occupancy(0);
    bitboard occ = 0;
    std::uint64_t r90 = 0, r45r = 0, r45l = 0;
    for (int i = 0; i < 2000; ++i) {
        const square s = static_cast<square>(rng() % 64);
        occ ^= bb::set_mask_i[s];
        r90 ^= bb::set_mask_90_i[s];
        r45r ^= bb::set_mask_45r_i[s];
        r45l ^= bb::set_mask_45l_i[s];
        // After each toggle the boards are rebuilt from occ and must equal the incrementally
        // toggled copies.
        set_occupancy(occ);
        ASSERT_EQ(bb::all_pieces_90_i, r90);
        ASSERT_EQ(bb::all_pieces_45r_i, r45r);
        ASSERT_EQ(bb::all_pieces_45l_i, r45l);
    }
}

TEST_F(Rotated, SliderTableEdgeCases) {
    // On an empty rank, index 0 gives b1 to h1, 7 squares; with index 0xFF every square is
    // occupied and the rook on a1 reaches only b1.
    EXPECT_EQ(bb::rank_attacks_i[0][0], 0xFEull);  // b1..h1
    EXPECT_EQ(bb::rank_mobility[0][0], 7);
    EXPECT_EQ(bb::rank_attacks_i[0][0xFF], bit_of(1));
    EXPECT_EQ(bb::rank_mobility[0][0xFF], 1);
    // Index 0x40 sets bit 6 of the a-file byte, which bit_90 assigns to a2, so the upward ray
    // stops there.
    EXPECT_EQ(bb::rank_attacks_90_i[0][0], 0x0101010101010100ull);  // a2..a8
    EXPECT_EQ(bb::rank_attacks_90_i[0][0x40], bit_of(8));           // a2 alone
    // h1 is the only square of its 45r diagonal (bit 0), so it has no attacks along it.
    EXPECT_EQ(bb::rank_attacks_45r_i[7][0], 0ull);
    EXPECT_EQ(bb::rank_mobility_45r[7][0], 0);
    // Along the 45l long diagonal, h1 reaches g2, f3 and on to a8: squares 14 to 56 in steps of 7.
    EXPECT_EQ(bb::rank_attacks_45l_i[7][0],
              bit_of(14) | bit_of(21) | bit_of(28) | bit_of(35) | bit_of(42) | bit_of(49) | bit_of(56));
    const square d4 = 27;
    // On an empty board a rook on d4 has 7 + 7 = 14 squares and a bishop 7 + 6 = 13, from a1..h8
    // and a7..g1.
    EXPECT_EQ(bb::rank_mobility[d4][0] + bb::rank_mobility_90[d4][0], 14);
    EXPECT_EQ(bb::rank_mobility_45r[d4][0] + bb::rank_mobility_45l[d4][0], 13);
}

TEST_F(Rotated, LeaperAndPawnTablesMatchGeometry) {
    // The references are built from rank and file differences, so no move wraps round an edge; a
    // knight on a1 gets only b3 and c2.
    for (square s = 0; s < 64; ++s) {
        bitboard knight = 0, king = 0, wpa = 0, bpa = 0;
        for (square t = 0; t < 64; ++t) {
            const int dr = rank_of(t) - rank_of(s), df = file_of(t) - file_of(s);
            const int ar = std::abs(dr), af = std::abs(df);
            if ((ar == 1 && af == 2) || (ar == 2 && af == 1)) knight |= bit_of(t);
            if (t != s && ar <= 1 && af <= 1) king |= bit_of(t);
            if (dr == 1 && af == 1) wpa |= bit_of(t);
            if (dr == -1 && af == 1) bpa |= bit_of(t);
        }
        const int r = rank_of(s);
        EXPECT_EQ(bb::knight_attacks_i[s], knight) << s;
        EXPECT_EQ(bb::knight_mobility[s], bitscan::count_bits(knight)) << s;
        EXPECT_EQ(bb::king_attacks_i[s], king) << s;
        EXPECT_EQ(bb::white_pawn_attacks_i[s], wpa) << s;
        EXPECT_EQ(bb::black_pawn_attacks_i[s], bpa) << s;
        // Single pushes exist only from ranks 2 to 7, and double pushes only from the starting
        // rank. Pawn attacks are checked on every rank.
        const bool inner = r >= 1 && r <= 6;
        EXPECT_EQ(bb::white_pawn_moves1_i[s], inner ? bit_of(s + 8) : 0) << s;
        EXPECT_EQ(bb::black_pawn_moves1_i[s], inner ? bit_of(s - 8) : 0) << s;
        EXPECT_EQ(bb::white_pawn_moves2_i[s], r == 1 ? bit_of(s + 16) : 0) << s;
        EXPECT_EQ(bb::black_pawn_moves2_i[s], r == 6 ? bit_of(s - 16) : 0) << s;
    }
    EXPECT_EQ(bb::knight_mobility[0], 2);
    // c3 is far enough from every edge for all eight knight moves.
    EXPECT_EQ(bb::knight_mobility[18], 8);  // c3
}

// Rebuilding the tables (as every "setboard" does) gives the same values.
TEST_F(Rotated, RebuildIsIdempotent) {
    // Three tables are snapshotted, then the initialisers run again over the state left by earlier
    // tests, and the results must not change.
    const auto rank45 = bb::rank_attacks_45r_i;
    const auto mob45 = bb::rank_mobility_45l;
    const auto knights = bb::knight_attacks_i;
    bb::init_masks();
    bb::init_attacks();
    EXPECT_EQ(rank45, bb::rank_attacks_45r_i);
    EXPECT_EQ(mob45, bb::rank_mobility_45l);
    EXPECT_EQ(knights, bb::knight_attacks_i);
}

}  // namespace
