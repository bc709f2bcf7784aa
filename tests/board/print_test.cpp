// Board and bitboard printers, and the consistency check reporting an
// injected contradiction between the board array and the bitboards.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <sstream>
#include <string>

#include "board_fixture.hpp"
#include "common/errors.hpp"

namespace {

using namespace board_test;
namespace bb = bitboards;
using ::testing::internal::CaptureStdout;
using ::testing::internal::GetCapturedStdout;

// Renders print_chessboard into a string so a grid can be compared without capturing stdout.
std::string grid() {
    std::ostringstream out;
    bb::print_chessboard(out);
    return out.str();
}

TEST(Print, StartPositionGrids) {
    set_up(bb::start_fen);
    // Rank 8 is printed first, each square as its letter or '.' followed by a space, lowercase for
    // black.
    const std::string expected =
        "r n b q k b n r \n"
        "p p p p p p p p \n"
        ". . . . . . . . \n"
        ". . . . . . . . \n"
        ". . . . . . . . \n"
        ". . . . . . . . \n"
        "P P P P P P P P \n"
        "R N B Q K B N R \n";
    EXPECT_EQ(grid(), expected);
    // print_chessboard2 and the print_fen overload without a stream write to stdout, so their
    // output is captured and must match the stream version exactly.
    CaptureStdout();
    bb::print_chessboard2();
    EXPECT_EQ(GetCapturedStdout(), expected);
    CaptureStdout();
    bb::print_fen();
    EXPECT_EQ(GetCapturedStdout(), "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR\n");
}

// Every code 0..15 with its FEN letter ('\0': empty or unused). Checked at
// compile time too: an index outside the letter table is no constant
// expression, so a short table fails the build in every configuration.
struct letter_case {
    int code;
    char letter;
};
// Code 0 is empty and 4, 8 and 12 are unused, so they map to '\0'; each black letter sits 8 codes
// after its white one.
constexpr letter_case letter_cases[] = {
    {0, '\0'}, {1, 'P'}, {2, 'N'},  {3, 'K'},  {4, '\0'},  {5, 'B'},  {6, 'R'},  {7, 'Q'},
    {8, '\0'}, {9, 'p'}, {10, 'n'}, {11, 'k'}, {12, '\0'}, {13, 'b'}, {14, 'r'}, {15, 'q'}};

constexpr bool letters_match() {
    for (const letter_case& c : letter_cases) {
        if (bb::piece_letter(static_cast<piece_code>(c.code)) != c.letter) return false;
    }
    return true;
}

TEST(Print, EveryPieceCodeHasItsLetter) {
    // The runtime loop repeats the check so that a failure names the offending code.
    static_assert(letters_match());
    for (const letter_case& c : letter_cases) {
        EXPECT_EQ(bb::piece_letter(static_cast<piece_code>(c.code)), c.letter) << c.code;
    }
}

TEST(Print, EmptyBoard) {
    set_up("8/8/8/8/8/8/8/8 w - - 0 1");
    std::string expected;
    // With no pieces every rank prints as eight dots, and the placement as eight 8s.
    for (int r = 0; r < 8; ++r) expected += ". . . . . . . . \n";
    EXPECT_EQ(grid(), expected);
    std::ostringstream fen;
    bb::print_fen(fen);
    EXPECT_EQ(fen.str(), "8/8/8/8/8/8/8/8\n");
}

TEST(Print, BitboardGrid) {
    CaptureStdout();
    // Bit 0 is a1, so the X appears at the left of the last line, below seven empty ranks.
    bb::print_bitboard(bit_of(0));
    std::string expected;
    for (int r = 0; r < 7; ++r) expected += ". . . . . . . . \n";
    expected += "X . . . . . . . \n";
    EXPECT_EQ(GetCapturedStdout(), expected);
}

TEST(Print, DiagonalDiamond) {
    CaptureStdout();
    // The test knows the layout only through the line each of the three set bits lands on.
    bb::print_bitboard_45((1ull << 63) | (1ull << 28) | 1ull);
    const std::string out = GetCapturedStdout();
    std::istringstream lines(out);
    std::string line;
    int n = 0;
    while (std::getline(lines, line)) {
        ++n;
        const int length = n <= 8 ? n : 16 - n;
        SCOPED_TRACE(n);
        EXPECT_EQ(line.size(), static_cast<std::size_t>(2 * (8 - length) + 4 * length));
        EXPECT_EQ(line.substr(0, 2 * (8 - length)), std::string(2 * (8 - length), ' '));
        // Bit 63 alone on line 1, bit 28 first on line 8, bit 0 alone on line 15.
        const bool marked_first = n == 1 || n == 8 || n == 15;
        // The first square of a line sits right after the indent, at index 2 * (8 - length).
        EXPECT_EQ(line[2 * (8 - length)], marked_first ? 'X' : '.');
        EXPECT_EQ(std::count(line.begin(), line.end(), 'X'), marked_first ? 1 : 0);
    }
    EXPECT_EQ(n, 15);
}

TEST(CheckAll, ConsistentPositionsPassSilently) {
    for (const char* fen : {bb::start_fen.data(), "8/8/8/8/8/8/8/8 w - - 0 1",
                            "r3k2r/1b1q1n1p/2N5/3Pp3/8/5B2/PQ3PPP/R3K2R b Kq - 3 17"}) {
        set_up(fen);
        CaptureStdout();
        // A passing check must neither throw nor print, so any output at all fails the test.
        EXPECT_NO_THROW(bb::check_all("ok"));
        EXPECT_EQ(GetCapturedStdout(), "");
    }
}

// Each case names a corruption, a change applied to a fresh start position, and the text that must
// follow the label at the top of the report.
struct injection {
    const char* name;
    std::function<void()> corrupt;
    const char* message;
};

TEST(CheckAll, ReportsInjectedInconsistency) {
    // Start position; a8 holds a black rook, a6 is empty, e8 the black king.
    const square a8 = 56, e8 = 60, a6 = 40;
    const injection cases[] = {
        {"own colour board lacks it", [&] { bb::black_pieces_i &= ~bit_of(a8); }, "1"},
        {"other colour board holds it", [&] { bb::white_pieces_i |= bit_of(a8); }, "2"},
        {"occupancy lacks it", [&] { bb::all_pieces_i &= ~bit_of(a8); }, "3"},
        {"piece board lacks it", [&] { bb::black_rooks_i &= ~bit_of(a8); }, "4"},
        {"second piece board holds it", [&] { bb::white_queens_i |= bit_of(a8); }, "First 7"},
        {"board array changed", [&] { bb::chess_board[e8] = bb::black_queen; }, "4"},
        {"empty square in a colour board", [&] { bb::white_pieces_i |= bit_of(a6); }, "6"},
        {"empty square in occupancy", [&] { bb::all_pieces_i |= bit_of(a6); }, "7"},
        {"empty square in a piece board", [&] { bb::black_pawns_i |= bit_of(a6); }, "Second 9"},
    };
    for (const injection& c : cases) {
        SCOPED_TRACE(c.name);
        // The set-up is redone before each case so that one corruption never leaks into the next.
        set_up(bb::start_fen);
        c.corrupt();
        CaptureStdout();
        std::string what;
        try {
            // If nothing is thrown, what stays empty and the comparison below fails.
            bb::check_all("injected");
        } catch (const errors::explicit_check_error& e) {
            what = e.what();
        }
        const std::string report = GetCapturedStdout();
        EXPECT_EQ(what, "bitboards:720 explicit raise");
        // rfind with start 0 can only match at position 0, so this checks that the report begins
        // with the label and then the expected message.
        EXPECT_EQ(report.rfind(std::string("injected\n") + c.message + "\n", 0), 0u) << report;
        // The report also dumps the colour and occupancy boards and the piece boards, at least up
        // to code 15.
        EXPECT_NE(report.find("White pieces\n"), std::string::npos);
        EXPECT_NE(report.find("All_pieces\n"), std::string::npos);
        EXPECT_NE(report.find("piece: 15\n"), std::string::npos);
    }
}

}  // namespace
