// The driver's game steps inside the test process: the set-up of a
// "setboard" position (positions that cannot be held or could not arise,
// impossible castling rights), playing a move on the game position with its log lines and state
// changes, and the book probe that never plays an illegal move.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "driver/in_process.hpp"
#include "move/search.hpp"

namespace {

using driver_test::copy_position;
using driver_test::position_copy;
using driver_test::same_position;
using GameSteps = driver_test::InProcess;

const char* const start = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

TEST_F(GameSteps, PositionsThatCannotBeHeldAreRefusedAndChangeNothing) {
    const struct {
        const char* fen;
        bool held;
    } cases[] = {
        {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", true},
        {"8/8/8/8/8/8/8/4K3 w - - 0 1", false},             // no black king
        {"4k3/8/8/8/8/8/8/3KK3 w - - 0 1", false},          // two white kings
        {"kk6/8/8/8/8/8/8/K7 b - - 0 1", false},            // two black kings
        // The white king stands after the 64th square, where the FEN reader
        // drops it: the board would have no white king.
        {"k7/8/8/8/8/8/8/8K w - - 0 1", false},
        {"k7/8/8/8/8/8/8/7K w - - 0 1", true},
        // A ninth rank: its pieces all fall off the board.
        {"k7/8/8/8/8/8/8/8/K7 w - - 0 1", false},
        // 16 pieces a side is the most.
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w - - 0 1", true},
        {"rnbqkbnr/pppppppp/8/8/8/7N/PPPPPPPP/RNBQKBNR w - - 0 1", false},
        {"rnbqkbnr/pppppppp/8/8/8/7n/PPPPPPPP/RNBQKBNR w - - 0 1", false},
        // The side not to move is in check: its king could be taken.
        {"8/8/8/3k4/4P3/8/8/4K3 w - - 0 1", false},     // by a pawn
        {"8/8/8/3k4/8/4N3/8/4K3 w - - 0 1", false},     // by a knight
        {"k7/8/8/8/8/8/8/4K2B w - - 0 1", false},       // by a bishop
        {"k7/8/8/8/8/8/8/R3K3 w - - 0 1", false},       // by a rook
        {"kK6/8/8/8/8/8/8/6r1 w - - 0 1", false},       // by the king next to it
        {"4k3/8/8/8/8/8/3p4/4K3 b - - 0 1", false},     // the white king, by a pawn
        {"4k3/8/8/8/8/3n4/8/4K3 b - - 0 1", false},     // by a knight
        {"4k3/8/8/b7/8/8/8/4K3 b - - 0 1", false},      // by a bishop
        {"4k3/8/8/8/8/8/8/q3K3 b - - 0 1", false},      // by a queen
        {"8/8/8/8/8/8/3k4/4K3 b - - 0 1", false},       // by the king next to it
        // The side to move in check, or an attack blocked, is a position.
        {"k7/8/8/8/8/8/8/R3K3 b - - 0 1", true},
        {"k7/p7/8/8/8/8/8/R3K3 w - - 0 1", true},
        {"4k3/8/8/8/8/8/4p3/4K3 b - - 0 1", true},      // a pawn in front attacks nothing
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(driver::set_up(d, start));
        d.engine_side = 1;
        const position_copy before = copy_position();
        EXPECT_EQ(driver::set_up(d, c.fen), c.held) << c.fen;
        if (!c.held) {
            EXPECT_TRUE(same_position(before, copy_position())) << c.fen;
            EXPECT_EQ(d.side, 1) << c.fen;
            EXPECT_EQ(d.engine_side, 1) << c.fen;
            EXPECT_EQ(d.castle_flags, 15) << c.fen;
            EXPECT_EQ(d.white_material, 3900) << c.fen;
        }
    }
}

TEST_F(GameSteps, SetUpTakesTheFenStateAndClearsImpossibleRights) {
    const struct {
        const char* fen;
        color side;
        std::uint8_t flags;
        std::int32_t white_material, black_material;
    } cases[] = {
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", 1, 15, 1000, -1000},
        {"r3k2r/8/8/8/8/8/8/R3K2R b Kq - 0 1", -1, 9, 1000, -1000},
        {"4k3/8/8/8/8/8/8/4K3 w KQkq - 0 1", 1, 0, 0, 0},              // no rooks
        {"r3k3/8/8/8/8/8/8/4K2R w KQkq - 0 1", 1, 1 | 8, 500, -500},   // h1 and a8 only
        {"r2k3r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", 1, 1 | 2, 1000, -1000},  // black king moved
        {"4k3/8/8/8/8/8/8/R4K1R w KQ - 0 1", 1, 0, 1000, 0},           // white king moved
        {"r3k2r/8/8/8/8/8/8/R3K2R w - - 0 1", 1, 0, 1000, -1000},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(driver::set_up(d, c.fen)) << c.fen;
        EXPECT_EQ(d.side, c.side) << c.fen;
        EXPECT_EQ(d.engine_side, -c.side) << c.fen;
        EXPECT_EQ(d.castle_flags, c.flags) << c.fen;
        EXPECT_EQ(d.ep_square, no_square) << c.fen;
        EXPECT_EQ(d.white_material, c.white_material) << c.fen;
        EXPECT_EQ(d.black_material, c.black_material) << c.fen;
    }
}

// One move played with play_game_move, and what it must leave.
struct game_move_case {
    const char* name;
    const char* fen;
    std::int32_t ep_square;  // the game's square before the move (not in the FEN)
    move_pair move;
    std::int32_t score;
    std::vector<std::string> lines;  // the log lines of the step
    std::uint8_t flags_after;
    std::int32_t ep_after;
    std::int32_t white_material_change, black_material_change;
    bool irreversible;  // first_ply takes movenum
};

const game_move_case game_moves[] = {
    {"e2e4 in the start position", start, -1, {12, 28}, 0,
     {"res: 12 28 0", " 0 0FALSE", "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR"}, 15, 20, 0, 0,
     true},
    {"d7d5 sets the square passed over", "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1",
     20, {51, 35}, -15,
     {"res: 51 35-15", " 0 0FALSE", "rnbqkbnr/ppp1pppp/8/3p4/4P3/8/PPPP1PPP/RNBQKBNR"}, 15, 43, 0, 0,
     true},
    {"white castles king side", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", -1, {4, 6}, 0,
     {"res: 4 6 0", " 0 0FALSE", "r3k2r/8/8/8/8/8/8/R4RK1"}, 12, -1, 0, 0, false},
    {"rook takes rook in the corner", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", -1, {7, 63}, 0,
     {"res: 7 63 0", " 14-500FALSE", "r3k2R/8/8/8/8/8/8/R3K3"}, 10, -1, 0, 500, true},
    {"white takes en passant", "4k3/8/8/3pP3/8/8/8/4K3 w - - 0 1", 43, {36, 43}, 0,
     {"res: 36 43 0", " 9-100FALSE", "4k3/8/3P4/8/8/8/8/4K3"}, 0, -1, 0, 100, true},
    {"black promotes taking a knight", "4k3/8/8/8/8/8/p7/1N2K3 b - - 0 1", -1, {8, 1}, 0,
     {"res: 8 1 0", " 2 300TRUE", "4k3/8/8/8/8/8/8/1q2K3"}, 0, -1, -300, -800, true},
    {"quiet knight move", start, -1, {6, 21}, 0,
     {"res: 6 21 0", " 0 0FALSE", "rnbqkbnr/pppppppp/8/8/8/5N2/PPPPPPPP/RNBQKB1R"}, 15, -1, 0, 0,
     false},
};

TEST_F(GameSteps, PlayingAMoveLogsAndUpdatesTheGameState) {
    for (const game_move_case& c : game_moves) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(driver::set_up(d, c.fen));
        d.ep_square = c.ep_square;
        d.score = c.score;
        bitboards::movenum = 40;
        bitboards::first_ply = 7;
        move::move_from = c.move.from;
        move::move_to = c.move.to;
        const driver::driver_state before = d;
        const std::size_t lines_before = log().size();

        ASSERT_TRUE(driver::play_game_move(d));

        // Every line of the step is in the file: the placement line's flush
        // sends them all.
        const auto lines = log_on_disk();
        ASSERT_EQ(lines.size(), lines_before + c.lines.size());
        EXPECT_EQ(std::vector<std::string>(lines.begin() + static_cast<std::ptrdiff_t>(lines_before),
                                           lines.end()),
                  c.lines);
        EXPECT_EQ(bitboards::movenum, 41);
        EXPECT_EQ(bitboards::first_ply, c.irreversible ? 41 : 7);
        EXPECT_EQ(d.side, -before.side);
        EXPECT_EQ(d.castle_flags, c.flags_after);
        EXPECT_EQ(d.ep_square, c.ep_after);
        EXPECT_EQ(d.white_material, before.white_material + c.white_material_change);
        EXPECT_EQ(d.black_material, before.black_material + c.black_material_change);
        EXPECT_EQ(move::move_from, c.move.from);  // kept for the announcement
        EXPECT_EQ(move::move_to, c.move.to);
        EXPECT_NO_THROW(hash::check_hash(d.side));
    }
}

TEST_F(GameSteps, IllegalMoveLogsErreurAndRaisesTheExplicitCheck) {
    ASSERT_TRUE(driver::set_up(d, "4k3/8/8/8/8/8/r7/4K3 w - - 0 1"));
    bitboards::first_ply = 3;
    const std::int32_t movenum = bitboards::movenum;
    move::move_from = 4;  // e1e2, into the rook's rank
    move::move_to = 12;
    const driver::driver_state before = d;
    try {
        driver::play_game_move(d);
        FAIL() << "no error";
    } catch (const errors::explicit_check_error& e) {
        EXPECT_EQ(e.message(), "main:182 explicit raise");
    }
    // Flushed before the raise; no placement line.
    const auto lines = log_on_disk();
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(lines.end() - 3, lines.end()),
              (std::vector<std::string>{"res: 4 12 0", " 0 0FALSE", "erreur"}));
    EXPECT_EQ(bitboards::movenum, movenum + 1);
    EXPECT_EQ(bitboards::first_ply, 3);
    EXPECT_EQ(d.side, before.side);
    EXPECT_EQ(d.castle_flags, before.castle_flags);
    EXPECT_EQ(d.ep_square, before.ep_square);
    EXPECT_EQ(d.white_material, before.white_material);
    EXPECT_EQ(d.black_material, before.black_material);
}

TEST_F(GameSteps, NoMoveIsTheFinalWaitOfOneLine) {
    std::istringstream input("anything at all\nusermove e2e4\n");
    std::ostringstream output;
    console::use_streams(input, output);
    d.score = 32766;
    move::move_from = no_square;
    move::move_to = no_square;
    const std::int32_t movenum = bitboards::movenum;
    const position_copy before = copy_position();
    EXPECT_FALSE(driver::play_game_move(d));
    EXPECT_EQ(bitboards::movenum, movenum + 1);
    EXPECT_EQ(log().back(), "res:-1-1 32766");
    EXPECT_EQ(output.str(), "");
    EXPECT_TRUE(same_position(before, copy_position()));
    // Exactly one line was consumed.
    std::string rest;
    std::getline(input, rest);
    EXPECT_EQ(rest, "usermove e2e4");

    // End of input during the final wait is an error that nothing handles.
    std::istringstream empty("");
    console::use_streams(empty, output);
    EXPECT_THROW(driver::play_game_move(d), console::end_of_input);
}

TEST_F(GameSteps, SetupKeepsTheGameCounters) {
    move::move_from = 12;
    move::move_to = 28;
    ASSERT_TRUE(driver::play_game_move(d));
    ASSERT_EQ(bitboards::movenum, 1);
    ASSERT_EQ(bitboards::first_ply, 1);
    for (const char* fen : {"4k3/8/8/8/8/8/8/4K3 b - - 0 1", start}) {
        ASSERT_TRUE(driver::set_up(d, fen));
        EXPECT_EQ(bitboards::movenum, 1);
        EXPECT_EQ(bitboards::first_ply, 1);
        EXPECT_EQ(move::move_from, 12);  // announced again by the next read
        EXPECT_EQ(move::move_to, 28);
    }
}

TEST_F(GameSteps, BookMoveIsPlayedOnlyWhenLegal) {
    // White to move in the start position (engine White).
    d.engine_side = d.side;
    const std::uint64_t key = bitboards::z_i;
    // e2e5 is no move at all: the book entry is dropped and the engine searches.
    ASSERT_TRUE(hashbook::put_book(key, 12, 36, '1'));
    xboard::xt1 = 0;
    xboard::xt3 = 0;
    driver::think(d);
    auto lines = log();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Found something"), lines.end());
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                            [](const std::string& l) { return l.rfind("res: 10", 0) == 0; }));
    ASSERT_NE(move::move_from, no_square);
    EXPECT_FALSE(move::move_from == 12 && move::move_to == 36);
    EXPECT_TRUE(driver::is_legal_game_move(d, {move::move_from, move::move_to}));

    // A legal book move is played without any iteration.
    hashbook::start_up();
    ASSERT_TRUE(hashbook::put_book(key, 6, 21, '1'));  // g1f3
    const std::size_t before = log().size();
    d.score = 0;
    driver::think(d);
    lines = log();
    EXPECT_EQ(move::move_from, 6);
    EXPECT_EQ(move::move_to, 21);
    EXPECT_EQ(d.score, 0);
    const std::vector<std::string> new_lines(lines.begin() + static_cast<std::ptrdiff_t>(before),
                                             lines.end());
    ASSERT_GE(new_lines.size(), 2u);
    EXPECT_EQ(new_lines[new_lines.size() - 2], "End thinking");
    for (const std::string& l : new_lines) EXPECT_NE(l.rfind("res:", 0), 0u) << l;
}

}  // namespace
