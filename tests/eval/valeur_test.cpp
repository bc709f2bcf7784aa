// Static evaluation: whole scores worked out by hand for the start position
// under every castling state, for each piece kind's mobility and for kings
// with open files around them; the king-safety terms alone; and the
// mobility counts against a naive ray walk on random positions.
#include <gtest/gtest.h>

#include <random>
#include <ostream>
#include <string>

#include "board/bitboards.hpp"
#include "eval/eval.hpp"
#include "eval_fixture.hpp"

namespace {

using eval_test::set_up;

constexpr const char* start_fen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

struct valeur_case {
    const char* name;
    const char* fen;
    castle_flags_t flags;
    std::int32_t expected;
};

void PrintTo(const valeur_case& c, std::ostream* os) { *os << c.name << " " << c.fen; }

// Material parameters come from the set-up, as the driver passes them.
// Unless stated, both king-safety gates are closed (little material).
const valeur_case valeur_cases[] = {
    // Start position: mobility 8 + 8 + 2 + 12 - 4 - 8 - 2 - 12 = 4, safety +48 - 48.
    {"start_rights_all", start_fen, 0x0F, 4},
    {"start_no_rights_either_side", start_fen, 0x00, 4},  // -25 + 25
    {"start_white_castled_king_side", start_fen, 0x1C, 34},
    {"start_white_castled_queen_side", start_fen, 0x2C, 24},
    {"start_white_castled_both_bits", start_fen, 0x3C, 34},  // king side wins
    {"start_white_castled_with_rights", start_fen, 0x1F, 34},
    {"start_white_lost_rights", start_fen, 0x0C, -21},
    {"start_white_one_right_left", start_fen, 0x0D, 4},
    {"start_black_castled_king_side", start_fen, 0x43, -26},
    {"start_black_castled_queen_side", start_fen, 0x83, -16},
    {"start_black_lost_rights", start_fen, 0x03, 29},
    {"start_both_castled_king_side", start_fen, 0x50, 4},
    {"start_both_castled_queen_side", start_fen, 0xA0, 4},
    {"start_white_castled_black_lost", start_fen, 0x10, 59},  // +30 + 25

    // One piece on an open board, kings on e1 and e8 off its lines.
    {"white_bishop_d4_13", "4k3/8/8/8/3B4/8/8/4K3 w - - 0 1", 0, 2 * 13 + 300},
    {"white_rook_d4_14", "4k3/8/8/8/3R4/8/8/4K3 w - - 0 1", 0, 2 * 14 + 500},
    {"white_queen_d4_27_halved", "4k3/8/8/8/3Q4/8/8/4K3 w - - 0 1", 0, 13 + 900},
    {"white_knight_d4_8", "4k3/8/8/8/3N4/8/8/4K3 w - - 0 1", 0, 2 * 8 + 300},
    {"white_knight_corner_2", "4k3/8/8/8/8/8/8/N3K3 w - - 0 1", 0, 2 * 2 + 300},
    {"white_knights_b1_g1_6", "4k3/8/8/8/8/8/8/1N2K1N1 w - - 0 1", 0, 2 * 6 + 600},
    // Own pawns count as the first square of a line: b2 and d2.
    {"white_bishop_behind_own_pawns_2", "4k3/8/8/8/8/8/1P1P4/2B1K3 w - - 0 1", 0, 2 * 2 + 500},
    // Queen a1: b1..e1 4, a2..a5 4, b2..h8 7 = 15, halved and truncated to 7.
    {"white_queen_odd_mobility", "4k3/8/8/P7/8/8/8/Q3K3 w - - 0 1", 0, 7 + 1000},
    // Black's bishops weigh 1, its other pieces 2 (queen halved).
    {"black_bishop_d5_weight_one", "4k3/8/8/3b4/8/8/8/4K3 w - - 0 1", 0, -13 - 300},
    {"black_rook_d5_14", "4k3/8/8/3r4/8/8/8/4K3 w - - 0 1", 0, -2 * 14 - 500},
    {"black_queen_d5_27_halved", "4k3/8/8/3q4/8/8/8/4K3 w - - 0 1", 0, -13 - 900},
    {"black_knight_d5_8", "4k3/8/8/3n4/8/8/8/4K3 w - - 0 1", 0, -2 * 8 - 300},
    {"black_queen_odd_mobility", "q3k3/8/8/8/p7/8/8/4K3 w - - 0 1", 0, -7 - 1000},
    // Pawns and kings have no mobility.
    {"pawns_and_kings_only", "4k3/pppppppp/8/8/8/8/PPPPPPPP/4K3 w - - 0 1", 0x0F, 0},

    // White king e1 without pawns on files c-f, black rook on the open
    // f-file: own = half = open = 4, heavy = 2 -> -288 (gate 14 - 0 - 10 > 0).
    // Mobility: rook f8 3 + 7 -> -20, queen a8 4 + 6 + 6 = 16 -> -8.
    // Material 400 - 1400.
    {"white_king_open_files", "q3kr2/8/8/8/8/8/PP4PP/4K3 w - - 0 1", 0, -28 - 1000 - 288},
    // White king g1 behind f2 g2 h2, black pawn g7, rook f8, queen d8:
    // half 2 (f, h), heavy 1, shield 3 doubled -> 15 - 32 + 48 - 16 = 15.
    // Mobility: queen d8 4 + 7 + 3 + 4 = 18 -> -9, rook f8 4 + 6 -> -20.
    // Material 300 - 1500.
    {"white_king_castled_position", "1k1q1r2/6p1/8/8/8/8/5PPP/6K1 w - - 0 1", 0,
     -29 - 1200 + 15},
    // Black king f6 (no shield on the sixth rank) with e5 f5 g5, white rook
    // on the open h-file: own 1, half 3, open 1, heavy 2 -> -(-10 - 96 - 32).
    // Mobility: queen d1 4 + 7 + 3 + 4 = 18 -> 9, rook h1 3 + 7 -> 20.
    // Material 1400 - 300.
    {"black_king_open_files", "8/8/5k2/4ppp1/8/8/8/3QK2R w - - 0 1", 0, 29 + 1100 + 138},
};

class ValeurTable : public ::testing::TestWithParam<valeur_case> {};

TEST_P(ValeurTable, ScoresAsWorkedOutByHand) {
    const valeur_case& c = GetParam();
    const bitboards::board_setup setup = set_up(c.fen);
    const auto before = eval_test::snapshot::take();
    EXPECT_EQ(eval::valeur(setup.white_material, setup.black_material, c.flags), c.expected);
    EXPECT_TRUE(before == eval_test::snapshot::take()) << "the evaluation changed the position";
}

INSTANTIATE_TEST_SUITE_P(Positions, ValeurTable, ::testing::ValuesIn(valeur_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Valeur, StartPositionMaterialParameters) {
    const bitboards::board_setup setup = set_up(start_fen);
    ASSERT_EQ(setup.white_material, 3900);
    ASSERT_EQ(setup.black_material, -3900);
    EXPECT_EQ(eval::valeur(3900, -3900, 0x0F), 4);
    // Material is added as passed.
    EXPECT_EQ(eval::valeur(4000, -3900, 0x0F), 104);
}

// King-safety terms alone; the argument is the other side's material.
struct safety_case {
    const char* name;
    const char* fen;
    bool white_king;
    std::int32_t material;
    std::int32_t expected;
};

void PrintTo(const safety_case& c, std::ostream* os) { *os << c.name << " " << c.fen; }

const safety_case safety_cases[] = {
    // Home squares, three shield pawns doubled on the home rank, no open file.
    {"start_white", start_fen, true, -3900, 48},
    {"start_black", start_fen, false, 3900, -48},
    {"e1_open_files_rook", "q3kr2/8/8/8/8/8/PP4PP/4K3 w - - 0 1", true, -1400, -288},
    // The gate: Black's pieces must be worth more than 1000 beside pawns.
    {"gate_two_rooks_closed", "r3kr2/8/8/8/8/8/PP4PP/4K3 w - - 0 1", true, -1000, 0},
    {"gate_queen_alone_closed", "q3k3/8/8/8/8/8/PP4PP/4K3 w - - 0 1", true, -900, 0},
    {"gate_queen_and_pawns_closed", "q3k3/pppp4/8/8/8/8/PP4PP/4K3 w - - 0 1", true, -1300, 0},
    {"gate_queen_rook_and_pawns_open", "q3kr2/pp4pp/8/8/8/8/PP4PP/4K3 w - - 0 1", true, -1800,
     -288},
    {"gate_just_above_1000", "q3kr2/8/8/8/8/8/PP4PP/4K3 w - - 0 1", true, -1100, -288},
    {"g1_half_open_files", "1k1q1r2/6p1/8/8/8/8/5PPP/6K1 w - - 0 1", true, -1500, 15},
    // King on the third rank: shield e4 f4 g4 counts 3, not doubled;
    // bonus -10, own 1 (h), half 3, open 1 -> -10 - 96 + 24.
    {"f3_shield_not_doubled", "r6k/8/8/8/4PPP1/5K2/8/q7 w - - 0 1", true, -1400, -82},
    {"f6_no_shield", "8/8/5k2/4ppp1/8/8/8/3QK2R w - - 0 1", false, 1400, 138},
    // Black king on the seventh rank: shield f6 g6 h6 counts 3, not doubled;
    // bonus 10, half 3 -> 10 - 48 + 24 = -14, negated.
    {"g7_shield_not_doubled", "8/6k1/5ppp/8/8/8/8/R2QK3 w - - 0 1", false, 1400, 14},
    {"black_gate_closed", "8/6k1/5ppp/8/8/8/8/R3K2R w - - 0 1", false, 1000, 0},
};

class KingSafetyTable : public ::testing::TestWithParam<safety_case> {};

TEST_P(KingSafetyTable, TermAsWorkedOutByHand) {
    const safety_case& c = GetParam();
    set_up(c.fen);
    const std::int32_t term =
        c.white_king ? eval::white_king_safety(c.material) : eval::black_king_safety(c.material);
    EXPECT_EQ(term, c.expected);
}

INSTANTIATE_TEST_SUITE_P(Kings, KingSafetyTable, ::testing::ValuesIn(safety_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(StartUp, ShieldAndFileMasks) {
    eval::start_up();
    using eval_test::bit_of;
    EXPECT_EQ(eval::file_mask_i[0], 0x0101010101010101ull);
    EXPECT_EQ(eval::file_mask_i[7], 0x8080808080808080ull);
    // e1: d2 e2 f2; a1: a2 b2 only; h3: g4 h4.
    EXPECT_EQ(eval::white_king_defenders_i[4], bit_of(11) | bit_of(12) | bit_of(13));
    EXPECT_EQ(eval::white_king_defenders_i[0], bit_of(8) | bit_of(9));
    EXPECT_EQ(eval::white_king_defenders_i[23], bit_of(30) | bit_of(31));
    EXPECT_EQ(eval::white_king_defenders_i[24], 0u);  // a4: no shield
    // e8: d7 e7 f7; h7: g6 h6; the sixth rank has none.
    EXPECT_EQ(eval::black_king_defenders_i[60], bit_of(51) | bit_of(52) | bit_of(53));
    EXPECT_EQ(eval::black_king_defenders_i[55], bit_of(46) | bit_of(47));
    EXPECT_EQ(eval::black_king_defenders_i[45], 0u);
    EXPECT_EQ(eval::black_king_bonus[62], 15);  // g8
    EXPECT_EQ(eval::black_king_bonus[43], -20);  // d6
    EXPECT_EQ(eval::black_king_bonus[51], -5);  // d7
}

// Mobility against a naive walk: the squares of every line up to and
// including the first occupied one.
int naive_line_count(square s, int dr, int df, bitboard occupied) {
    int count = 0;
    for (int r = s / 8 + dr, f = s % 8 + df; r >= 0 && r < 8 && f >= 0 && f < 8; r += dr, f += df) {
        ++count;
        if ((occupied >> (r * 8 + f)) & 1) break;
    }
    return count;
}

int naive_mobility(piece_code code, square s, bitboard occupied) {
    const int kind = code & 7;
    int total = 0;
    if (kind == bitboards::rook || kind == bitboards::queen) {
        total += naive_line_count(s, 1, 0, occupied) + naive_line_count(s, -1, 0, occupied) +
                 naive_line_count(s, 0, 1, occupied) + naive_line_count(s, 0, -1, occupied);
    }
    if (kind == bitboards::bishop || kind == bitboards::queen) {
        total += naive_line_count(s, 1, 1, occupied) + naive_line_count(s, -1, -1, occupied) +
                 naive_line_count(s, 1, -1, occupied) + naive_line_count(s, -1, 1, occupied);
    }
    if (kind == bitboards::knight) {
        static const int jumps[8][2] = {{1, 2}, {2, 1}, {-1, 2}, {-2, 1},
                                        {1, -2}, {2, -1}, {-1, -2}, {-2, -1}};
        for (const auto& j : jumps) {
            const int r = s / 8 + j[0], f = s % 8 + j[1];
            if (r >= 0 && r < 8 && f >= 0 && f < 8) ++total;
        }
    }
    return total;
}

TEST(PieceMobility, MatchesNaiveWalkOnRandomPositions) {
    std::mt19937 rng(20240611);
    const char letters[] = "PNBRQpnbrq";
    for (int trial = 0; trial < 200; ++trial) {
        // Random placement with both kings, written as a FEN.
        std::array<char, 64> cells;
        cells.fill('.');
        cells[rng() % 64] = 'K';
        for (;;) {
            const unsigned s = rng() % 64;
            if (cells[s] == '.') {
                cells[s] = 'k';
                break;
            }
        }
        const int extra = static_cast<int>(rng() % 30);
        for (int i = 0; i < extra; ++i) {
            const unsigned s = rng() % 64;
            if (cells[s] == '.') cells[s] = letters[rng() % 10];
        }
        const std::string fen = eval_test::fen_of_cells(cells);
        set_up(fen);
        const bitboard occupied = bitboards::all_pieces_i;
        for (int code = 1; code < 16; ++code) {
            bitboard* board = bitboards::all_boards[code];
            if (board == nullptr) continue;
            int expected = 0;
            for (square s = 0; s < 64; ++s) {
                if ((*board >> s) & 1) expected += naive_mobility(static_cast<piece_code>(code), s, occupied);
            }
            ASSERT_EQ(eval::piece_mobility(static_cast<piece_code>(code), *board), expected)
                << fen << " code " << code;
        }
    }
}

}  // namespace
