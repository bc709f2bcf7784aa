// Static exchange evaluation: exchanges worked out by hand for both sides to
// move (x-ray attackers behind bishops, rooks and queens, the stop rule, the
// late entry of pieces uncovered for the other side), an exchange with more
// than 32 pieces bearing on one square, the position left as it was, the
// missing-capturer errors, and a naive ray-walking reference on random
// positions.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <ostream>
#include <string>
#include <vector>

#include "board/bitboards.hpp"
#include "board/bitscan.hpp"
#include "common/errors.hpp"
#include "eval/eval.hpp"
#include "eval_fixture.hpp"

namespace {

using eval_test::bit_of;
using eval_test::set_up;

struct see_case {
    const char* name;
    const char* fen;
    std::int32_t white_to_move;  // see(white)
    std::int32_t black_to_move;  // see(black)
};

void PrintTo(const see_case& c, std::ostream* os) { *os << c.name << " " << c.fen; }

const see_case see_cases[] = {
    // Pawn e4 takes the knight d5 that pawn e6 defends: gains 0, -300, -200.
    {"pawn_takes_defended_knight", "k7/8/4p3/3n4/4P3/8/8/7K w - - 0 1", -200, 0},
    // Black queen takes a pawn that a pawn defends: gains 0, 100, -800 -> 0.
    {"queen_takes_defended_pawn", "k2q4/8/8/8/3P4/4P3/8/7K b - - 0 1", 0, 0},
    {"queen_takes_free_pawn", "k2q4/8/8/8/3P4/8/8/7K b - - 0 1", 0, 100},
    // White queen on d1 against the rook d5 that the bishop e6 defends: the
    // queen's capture is stopped unrecorded. Black to move: the rook takes
    // the undefended queen.
    {"white_queen_stopped_above_rook", "k7/8/4b3/3r4/8/8/8/3Q3K w - - 0 1", 0, 900},
    // Colours reversed: Black's queen capture is recorded: 0, 500, -400 -> 0.
    // White to move, the rook d4 takes the undefended queen d8.
    {"black_queen_recorded", "3q3k/8/8/8/3R4/4B3/8/K7 b - - 0 1", -900, 0},
    // Doubled rooks on the d-file: 0, -500, 0, -500; the rook d1 (d8 for
    // Black) joins only because the first capture uncovers it.
    {"doubled_rooks_xray", "3r3k/3r4/8/8/8/8/3R4/3R3K w - - 0 1", -500, 500},
    // Black bishop c3 takes the knight d4; the white bishop b2 it uncovers
    // comes after White's set was found empty: 0, 300 -> 300. On b2: 0, 300,
    // 0 -> 0. White to move, Bb2 takes c3 for free.
    {"uncovered_for_empty_side_unused", "7k/8/8/8/3N4/2b5/1B6/K7 b - - 0 1", -300, 300},
    // With the pawn e3 the exchange on d4 is 0, 300, 0 -> 0.
    {"uncovered_after_pawn_recapture", "7k/8/8/8/3N4/2b1P3/1B6/K7 b - - 0 1", -300, 0},
    // X-ray behind a bishop: Bb2 takes e5, f6 retakes, the queen a1 uncovered
    // behind the bishop retakes: 0, -300, 0, -100 -> -100.
    {"queen_behind_bishop", "8/7k/5p2/4n3/8/8/1B6/Q5K1 w - - 0 1", -100, 0},
    {"bishop_alone", "8/7k/5p2/4n3/8/8/1B6/6K1 w - - 0 1", 0, 0},
    // A piece uncovered for the other side joins at that side's next refresh:
    // Bxd4 uncovers Bb2 for White; exd4, Rxd4, Bb2xd4: 0, 300, 0, 100, -400
    // -> 0. Without the bishop on b2 it is 0, 300, 0, 100 -> 100.
    {"uncovered_bishop_joins_later", "3r3k/8/8/8/3N4/2b1P3/1B6/K7 b - - 0 1", -300, 0},
    {"no_bishop_to_uncover", "3r3k/8/8/8/3N4/2b1P3/8/6K1 b - - 0 1", 0, 100},
    // X-ray behind a queen: Qxd4, Nxd4, then the bishop b6 behind the queen
    // on the diagonal: 0, 900, 0, 300 -> 300. White to move, Qxc5 is
    // stopped (queen above rook value, Black can retake); with nothing to
    // retake it is recorded.
    {"bishop_behind_queen", "k7/8/1b6/2q5/3Q4/5N2/8/7K b - - 0 1", 0, 300},
    {"nothing_behind_queen", "k7/8/8/2q5/3Q4/5N2/8/7K b - - 0 1", -900, 0},
    // Rook behind a queen on the file: 0, 900, 0, 300 -> 300.
    {"rook_behind_queen", "k2r4/8/3q4/8/3Q4/5N2/8/7K b - - 0 1", 0, 300},
    // A king captures last when nothing can retake; White to move, a queen
    // capture also counts when Black cannot retake.
    {"king_takes_undefended", "7k/8/8/8/8/8/Kp6/8 w - - 0 1", -100, 0},
    {"king_capture_stopped_for_black", "8/8/8/8/8/1k6/1P6/K7 b - - 0 1", 0, 0},
    {"white_queen_takes_free_rook", "k7/8/8/3r4/8/8/8/3Q3K w - - 0 1", -500, 900},
    // Nothing attacked.
    {"start_position", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 0, 0},
};

class SeeTable : public ::testing::TestWithParam<see_case> {};

TEST_P(SeeTable, GainsAsWorkedOutByHand) {
    const see_case& c = GetParam();
    set_up(c.fen);
    const auto before = eval_test::snapshot::take();
    EXPECT_EQ(eval::see(bitboards::white), c.white_to_move);
    EXPECT_TRUE(before == eval_test::snapshot::take()) << "see(white) changed the position";
    EXPECT_EQ(eval::see(bitboards::black), c.black_to_move);
    EXPECT_TRUE(before == eval_test::snapshot::take()) << "see(black) changed the position";
}

INSTANTIATE_TEST_SUITE_P(Exchanges, SeeTable, ::testing::ValuesIn(see_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// Any side value but -1 means White.
TEST(See, AnyOtherSideValueIsWhite) {
    set_up("k7/8/4p3/3n4/4P3/8/8/7K w - - 0 1");
    EXPECT_EQ(eval::see(0), -200);
    EXPECT_EQ(eval::see(7), -200);
}

// 35 pieces bear on d4 (8 knights, 27 sliders on the lines, most of them
// behind one another), 36 pieces on the board. Black: knights c6 e2 e6
// f3 f5, rooks a4-c4 and e4-h4, bishops c5 b6 a7 e3 f2 and the queen g1
// behind them. White: queen d4, knights b3 b5 c2, rooks d1-d3 and d5-d8,
// bishops a1-c3 and e5-h8. Every capture uncovers the capturer's own next
// slider, so all 35 capture (18 Black, 17 White) with the values of both
// sides' n-th capturers equal: every odd gain is 900 and the last capture
// is Black's, so the exchange backs up to 900. Other targets are worth 500
// at most.
TEST(See, ExchangeWithMoreThan32Attackers) {
    set_up("3R3B/b2R2B1/1bnRnB2/1NbRBn2/rrrQrrrr/1NBRbn2/1BNRnb2/B2R2q1 b - - 0 1");
    const square d4 = 27;
    ASSERT_EQ(bitscan::count_bits(bitboards::all_pieces_i), 36);
    // Direct attackers: the eight knights and the first slider on each line.
    ASSERT_EQ(bitscan::count_bits(bitboards::black_attacks_to(d4) |
                                  bitboards::white_attacks_to(d4)),
              16);
    const auto before = eval_test::snapshot::take();
    EXPECT_EQ(eval::see(bitboards::black), 900);
    EXPECT_TRUE(before == eval_test::snapshot::take());
}

// Without Black's queen White captures last (34 captures): the gains after
// White's captures are 600 while Black still gives up knights and bishops,
// 400 once it gives up rooks, so the exchange backs up to 600.
TEST(See, ExchangeWithMoreThan32AttackersWhiteLast) {
    set_up("3R3B/b2R2B1/1bnRnB2/1NbRBn2/rrrQrrrr/1NBRbn2/1BNRnb2/B2R4 b - - 0 1");
    const auto before = eval_test::snapshot::take();
    EXPECT_EQ(eval::see(bitboards::black), 600);
    EXPECT_TRUE(before == eval_test::snapshot::take());
}

// The capture steps: least valuable first, lowest square within a kind,
// uncovering, refresh of the own available set only.
TEST(SeeSteps, CaptureStepsChooseAndUncover) {
    // Target d5 (black knight); White: pawn e4, rooks d2 and d1; Black: pawn
    // e6, rook d8.
    set_up("3r3k/8/4p3/3n4/4P3/8/3R4/3R3K w - - 0 1");
    const auto before = eval_test::snapshot::take();
    eval::see_steps::exchange x{};
    x.target = 35;
    x.white_all = bitboards::white_attacks_to(35);
    x.black_all = bitboards::black_attacks_to(35);
    ASSERT_EQ(x.white_all, bit_of(28) | bit_of(11));
    ASSERT_EQ(x.black_all, bit_of(44) | bit_of(59));
    x.white_avail = x.white_all;
    x.black_avail = x.black_all;
    const bitboard all = bitboards::all_pieces_i;
    const bitboard all_90 = bitboards::all_pieces_90_i;

    EXPECT_EQ(eval::see_steps::test_white(x), 100);  // the pawn first
    EXPECT_EQ(x.white_used, bit_of(28));
    EXPECT_EQ(x.white_avail, bit_of(11));
    EXPECT_EQ(bitboards::all_pieces_i, all);  // a pawn uncovers nothing

    EXPECT_EQ(eval::see_steps::test_black(x), -100);
    EXPECT_EQ(x.black_avail, bit_of(59));

    EXPECT_EQ(eval::see_steps::test_white(x), 500);  // rook d2, uncovering d1
    EXPECT_EQ(x.white_all, bit_of(28) | bit_of(11) | bit_of(3));
    EXPECT_EQ(x.white_avail, bit_of(3));
    EXPECT_EQ(bitboards::all_pieces_i, all & ~bit_of(11));
    EXPECT_NE(bitboards::all_pieces_90_i, all_90);
    EXPECT_EQ(x.black_avail, bit_of(59));  // the other side is not refreshed

    bitboards::all_pieces_i = before.boards.all_pieces;
    bitboards::all_pieces_90_i = before.boards.all_90;
    EXPECT_TRUE(before == eval_test::snapshot::take());
}

TEST(SeeSteps, TestTakesLowestSquareOfTheKind) {
    set_up("4k3/8/8/8/8/8/8/4K3 w - - 0 1");  // the single-bit masks
    bitboard used = bit_of(3);
    square found = -1;
    EXPECT_FALSE(eval::see_steps::test(bit_of(10), used, bit_of(11), found));
    EXPECT_EQ(used, bit_of(3));
    EXPECT_TRUE(eval::see_steps::test(bit_of(10) | bit_of(40) | bit_of(12), used,
                                      bit_of(40) | bit_of(12), found));
    EXPECT_EQ(found, 12);
    EXPECT_EQ(used, bit_of(3) | bit_of(12));
}

// An available square that holds no piece of the side: inconsistent boards.
TEST(SeeSteps, MissingCapturerRaisesExplicitCheck) {
    set_up("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    const auto check = [](auto step, const char* message) {
        eval::see_steps::exchange x{};
        x.target = 36;
        x.white_all = x.white_avail = bit_of(28);  // e4, empty
        x.black_all = x.black_avail = bit_of(28);
        try {
            step(x);
            ADD_FAILURE() << "no error for " << message;
        } catch (const errors::explicit_check_error& e) {
            EXPECT_EQ(e.message(), message);
            EXPECT_STREQ(e.full_name(), "EXPLICIT_CHECK_ERROR");
        }
    };
    check(eval::see_steps::test_black, "eval:239 explicit raise");
    check(eval::see_steps::test_white, "eval:298 explicit raise");
    // A white piece in Black's set is just as missing.
    eval::see_steps::exchange x{};
    x.target = 36;
    x.black_all = x.black_avail = bit_of(12);  // the white pawn e2
    EXPECT_THROW(eval::see_steps::test_black(x), errors::explicit_check_error);
}

// ---------------------------------------------------------------- reference

// A naive exchange evaluation on a mailbox: attackers are found by walking
// rays over an occupancy array from which capturing sliders are removed.
// It follows the same rules (least valuable first, the stop rule of the side
// to move, the other side's set refreshed only at its own capture).
struct naive_see {
    std::array<piece_code, 64> board;
    std::array<bool, 64> occupied;

    static int kind(piece_code c) { return c & 7; }
    static bool is_black(piece_code c) { return (c & 8) != 0; }

    bitboard slider_attackers(square t) const {
        static const int dirs[8][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1},
                                       {1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
        bitboard result = 0;
        for (int d = 0; d < 8; ++d) {
            const bool diagonal = d >= 4;
            for (int r = t / 8 + dirs[d][0], f = t % 8 + dirs[d][1];
                 r >= 0 && r < 8 && f >= 0 && f < 8; r += dirs[d][0], f += dirs[d][1]) {
                const int s = r * 8 + f;
                if (!occupied[s]) continue;
                const int k = kind(board[s]);
                if (k == bitboards::queen || k == (diagonal ? bitboards::bishop : bitboards::rook)) {
                    result |= bit_of(s);
                }
                break;
            }
        }
        return result;
    }

    bitboard leaper_attackers(square t) const {
        bitboard result = 0;
        for (int s = 0; s < 64; ++s) {
            const piece_code c = board[s];
            if (c == 0) continue;
            const int dr = t / 8 - s / 8, df = t % 8 - s % 8;
            const int adr = std::abs(dr), adf = std::abs(df);
            switch (kind(c)) {
                case bitboards::pawn:
                    if (adf == 1 && dr == (is_black(c) ? -1 : 1)) result |= bit_of(s);
                    break;
                case bitboards::knight:
                    if ((adr == 1 && adf == 2) || (adr == 2 && adf == 1)) result |= bit_of(s);
                    break;
                case bitboards::king:
                    if (std::max(adr, adf) == 1) result |= bit_of(s);
                    break;
                default:
                    break;
            }
        }
        return result;
    }

    bitboard of_colour(bitboard set, bool black) const {
        bitboard result = 0;
        for (int s = 0; s < 64; ++s) {
            if (((set >> s) & 1) && is_black(board[s]) == black) result |= bit_of(s);
        }
        return result;
    }

    // Returns the absolute value of the capturer.
    int capture(square t, bitboard& all, bitboard& used, bitboard& avail, bitboard& other_all,
                bool black) {
        static const int order[6] = {bitboards::pawn,  bitboards::knight, bitboards::bishop,
                                     bitboards::rook,  bitboards::queen,  bitboards::king};
        static const int values[8] = {0, 100, 300, 10000, 0, 300, 500, 900};
        for (int k : order) {
            for (int s = 0; s < 64; ++s) {
                if (!((avail >> s) & 1) || kind(board[s]) != k) continue;
                used |= bit_of(s);
                if (k == bitboards::bishop || k == bitboards::rook || k == bitboards::queen) {
                    occupied[s] = false;
                    const bitboard sliders = slider_attackers(t);
                    all |= of_colour(sliders, black);
                    other_all |= of_colour(sliders, !black);
                }
                avail = all & ~used;
                return values[k];
            }
        }
        ADD_FAILURE() << "reference found no capturer";
        return 0;
    }

    int run(bool black_moves) {
        int best = 0;
        for (square t = 0; t < 64; ++t) {
            if (board[t] == 0 || is_black(board[t]) == black_moves) continue;
            const bitboard attackers = slider_attackers(t) | leaper_attackers(t);
            bitboard white_all = of_colour(attackers, false), black_all = of_colour(attackers, true);
            if ((black_moves ? black_all : white_all) == 0) continue;
            const auto saved = occupied;
            bitboard white_used = 0, black_used = 0;
            bitboard white_avail = white_all, black_avail = black_all;
            std::vector<int> gains{0};
            int sum = 0;
            int on_target = bitboards::piece_value[board[t]];
            bool white_captures = !black_moves;
            for (;;) {
                const int c = white_captures
                                  ? capture(t, white_all, white_used, white_avail, black_all, false)
                                  : -capture(t, black_all, black_used, black_avail, white_all, true);
                const bitboard other = white_captures ? black_avail : white_avail;
                if (other != 0 && (black_moves ? std::abs(c) == 10000 : std::abs(c) > 500)) break;
                sum += on_target;
                gains.push_back(sum);
                on_target = c;
                if (other == 0) break;
                white_captures = !white_captures;
            }
            int v = gains.back();
            for (int i = static_cast<int>(gains.size()) - 2; i >= 0; --i) {
                const bool maximise = (i % 2 == 0) == black_moves;
                v = maximise ? std::max(v, gains[i]) : std::min(v, gains[i]);
            }
            best = black_moves ? std::max(best, v) : std::min(best, v);
            occupied = saved;
        }
        return best;
    }
};

int reference_see(bool black_moves) {
    naive_see n{};
    n.board = bitboards::chess_board;
    for (int s = 0; s < 64; ++s) n.occupied[s] = n.board[s] != 0;
    return n.run(black_moves);
}

TEST(See, ReferenceAgreesOnTheTables) {
    for (const see_case& c : see_cases) {
        set_up(c.fen);
        EXPECT_EQ(reference_see(false), c.white_to_move) << c.name;
        EXPECT_EQ(reference_see(true), c.black_to_move) << c.name;
    }
}

TEST(See, MatchesReferenceOnRandomPositions) {
    std::mt19937 rng(777);
    const char letters[] = "PNBRQKpnbrqk";
    for (int trial = 0; trial < 400; ++trial) {
        std::array<char, 64> cells;
        cells.fill('.');
        // Dense boards (up to 60 pieces) give long exchanges and many x-rays.
        const int pieces = 4 + static_cast<int>(rng() % 57);
        for (int i = 0; i < pieces; ++i) cells[rng() % 64] = letters[rng() % 12];
        const std::string fen = eval_test::fen_of_cells(cells);
        set_up(fen);
        const auto before = eval_test::snapshot::take();
        ASSERT_EQ(eval::see(bitboards::white), reference_see(false)) << fen;
        ASSERT_EQ(eval::see(bitboards::black), reference_see(true)) << fen;
        ASSERT_TRUE(before == eval_test::snapshot::take()) << fen;
    }
}

}  // namespace
