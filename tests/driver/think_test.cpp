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
    for (int point = 1; point <= 120; ++point) {
        ASSERT_TRUE(driver::set_up(d, fen));
        d.engine_side = d.side;
        const position_copy before = copy_position();
        platform::testing::expire_at_cancellation_point(point);
        driver::think(d);
        EXPECT_TRUE(same_position(before, copy_position())) << "point " << point;
        const auto lines = log();
        ASSERT_GE(lines.size(), 4u);
        EXPECT_EQ(lines[lines.size() - 3], "Interrupted") << "point " << point;
        EXPECT_EQ(lines[lines.size() - 2], "End thinking") << "point " << point;
        ++(lines[lines.size() - 4].rfind("res:", 0) == 0 ? after_res_line : elsewhere);
        if (move::move_from != no_square) {
            EXPECT_TRUE(driver::is_legal_game_move(d, {move::move_from, move::move_to}))
                << "point " << point;
        }
        EXPECT_NO_THROW(hash::check_hash(d.side)) << "point " << point;
    }
    EXPECT_GT(after_res_line, 0);
    EXPECT_GT(elsewhere, 0);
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
}

}  // namespace
