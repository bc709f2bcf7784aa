// Thinking inside the test process: the time rules, the elapsed-time image,
// and the iteration deadline expiring at each cancellation point in turn,
// driven through the deadline's test seam instead of real time.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "driver/in_process.hpp"
#include "move/search.hpp"

namespace {

TEST(TimeRule, FollowsTheLevelFields) {
    const struct {
        std::int32_t t1, t2, t3, seconds;
        bool stops;
    } cases[] = {
        {40, 5, 0, 1, false},  {40, 5, 0, 2, true},     // 65 / 40 = 1
        {0, 5, 3, 1, false},   {0, 5, 3, 2, true},      // 3 / 2 = 1
        {0, 5, 1, 0, false},   {0, 5, 1, 1, true},      // 1 / 2 = 0
        {40, 5, 3, 1000, false},                        // neither rule
        {0, 0, 0, 0, false},   {0, 0, 0, 1, true},      // no "level" yet: no division by 0
        {0, 5, 0, 0, false},   {0, 5, 0, 1, true},      // "level 0 5 0"
        {-5, 10, 0, 0, true},                           // 130 / -5 = -26
        {1, 200'000'000, 0, 2'000'000'000, false},      // 13 * t2 does not overflow
    };
    for (const auto& c : cases) {
        xboard::xt1 = c.t1;
        xboard::xt2 = c.t2;
        xboard::xt3 = c.t3;
        EXPECT_EQ(driver::time_rule_stops(c.seconds), c.stops)
            << c.t1 << " " << c.t2 << " " << c.t3 << " " << c.seconds;
    }
    xboard::xt1 = xboard::xt2 = xboard::xt3 = 0;
}

TEST(ElapsedImage, NineDecimalsAndASign) {
    const struct {
        std::int64_t ns;
        const char* text;
    } cases[] = {
        {12'345'678'901, " 12.345678901"},
        {0, " 0.000000000"},
        {999'999'999, " 0.999999999"},
        {-1, "-0.000000001"},
    };
    for (const auto& c : cases) {
        std::size_t length = 0;
        const auto image = driver::elapsed_image(c.ns, length);
        EXPECT_EQ(std::string(image.data(), length), c.text);
    }
}

using driver_test::copy_position;
using driver_test::position_copy;
using driver_test::same_position;
using Thinking = driver_test::InProcess;

TEST_F(Thinking, DeadlineAtEachCancellationPointRestoresThePosition) {
    // A middlegame with checks on both sides, so that the mate test's
    // cancellation point is met as well as the root log lines.
    const char* fen = "r1bqk2r/ppp2ppp/2n2n2/2bpp3/2B1P3/2NP1N2/PPP2PPP/R1BQK2R w KQkq - 0 1";
    int after_res_line = 0;  // expiries at the iteration's "res:" line
    int elsewhere = 0;       // at a root line of the search or in the mate test
    int before_any_move = 0; // before the search recorded a move
    for (int point = 1; point <= 120; ++point) {
        ASSERT_TRUE(driver::set_up(d, fen));
        d.engine_side = d.side;
        const position_copy before = copy_position();
        platform::testing::expire_at_cancellation_point(point);
        driver::think(d);
        EXPECT_TRUE(same_position(before, copy_position())) << "point " << point;
        auto lines = log();
        // Cut short before any move, thinking plays the first legal move.
        if (lines.back().rfind("Move replaced:-1-1", 0) == 0) {
            lines.pop_back();
            ++before_any_move;
        }
        ASSERT_GE(lines.size(), 4u);
        EXPECT_EQ(lines[lines.size() - 3], "Interrupted") << "point " << point;
        EXPECT_EQ(lines[lines.size() - 2], "End thinking") << "point " << point;
        ++(lines[lines.size() - 4].rfind("res:", 0) == 0 ? after_res_line : elsewhere);
        EXPECT_TRUE(driver::is_legal_game_move(d, {move::move_from, move::move_to}))
            << "point " << point;
        EXPECT_NO_THROW(hash::check_hash(d.side)) << "point " << point;
    }
    EXPECT_GT(after_res_line, 0);
    EXPECT_GT(elsewhere, 0);
    EXPECT_GT(before_any_move, 0);
}

TEST_F(Thinking, WithoutExpiryThinkingEndsByTheTimeRule) {
    xboard::xt1 = 0;
    xboard::xt3 = 0;  // stops after the first iteration of half a second or more
    ASSERT_TRUE(driver::set_up(d, "4k3/8/8/8/8/8/4P3/4K3 w - - 0 1"));
    d.engine_side = d.side;
    const position_copy before = copy_position();
    driver::think(d);
    EXPECT_TRUE(same_position(before, copy_position()));
    const auto lines = log();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Interrupted"), 0);
    EXPECT_TRUE(driver::is_legal_game_move(d, {move::move_from, move::move_to}));
    // The last search ended with the move played: it is the one held.
    EXPECT_EQ(d.found.from, move::move_from);
    EXPECT_EQ(d.found.to, move::move_to);
}

// The move to play when thinking has ended: the search's move when legal,
// otherwise a replacement, logged in one line.
TEST_F(Thinking, MoveToPlayIsAlwaysLegalAndNeverMissingWhileOneExists) {
    const char* lone_pawn = "4k3/8/8/8/8/8/4P3/4K3 w - - 0 1";  // first legal move: e2e3
    const struct {
        const char* name;
        const char* fen;
        move_pair chosen, found, played;
        const char* line;  // the log line, none when empty
    } cases[] = {
        {"a legal move is played", lone_pawn, {4, 3}, {4, 5}, {4, 3}, ""},
        {"no move: the move held from the last search", lone_pawn, {}, {4, 5}, {4, 5},
         "Move replaced:-1-1 4 5"},
        {"no move, the held move illegal: the first legal move", lone_pawn, {}, {12, 36}, {12, 20},
         "Move replaced:-1-1 12 20"},
        {"no move, none held", lone_pawn, {}, {}, {12, 20}, "Move replaced:-1-1 12 20"},
        {"an illegal move: the first legal move", lone_pawn, {12, 36}, {4, 5}, {12, 20},
         "Move replaced: 12 36 12 20"},
        {"mated: no move stays", "k1Q5/8/1K6/8/8/8/8/8 b - - 0 1", {}, {}, {}, ""},
        {"stalemated, an illegal move: none", "k7/2Q5/1K6/8/8/8/8/8 b - - 0 1", {56, 57}, {}, {},
         "Move replaced: 56 57-1-1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(driver::set_up(d, c.fen));
        const std::vector<std::string> lines_before = log();
        const position_copy before = copy_position();
        move::move_from = c.chosen.from;
        move::move_to = c.chosen.to;
        d.found = c.found;
        driver::choose_move_to_play(d);
        EXPECT_EQ(move::move_from, c.played.from);
        EXPECT_EQ(move::move_to, c.played.to);
        EXPECT_TRUE(same_position(before, copy_position()));
        std::vector<std::string> expected = lines_before;
        if (*c.line != '\0') expected.push_back(c.line);
        EXPECT_EQ(log(), expected);
    }
}

}  // namespace
