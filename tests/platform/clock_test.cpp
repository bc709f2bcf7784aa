// Rounding of elapsed times, the clock seam and the cooperative deadline.
#include "platform/clock.hpp"
#include "platform/deadline.hpp"

#include <gtest/gtest.h>

namespace {

// Inputs are nanoseconds (3'600'000'000'000 gives 3600); a remainder of exactly half a second
// rounds outward on both signs, so -1'200'000'000 gives -1 but -2'500'000'000 gives -3.
TEST(Clock, WholeSecondsRoundsHalvesAwayFromZero) {
    const struct { std::int64_t in; std::int32_t out; } cases[] = {
        {0, 0},           {499'999'999, 0},    {500'000'000, 1},   {1'499'999'999, 1},
        {1'500'000'000, 2}, {-500'000'000, -1}, {-1'200'000'000, -1}, {-1'500'000'000, -2},
        {5'499'999'999, 5}, {-2'499'999'999, -2}, {-2'500'000'000, -3}, {3'600'000'000'000, 3600}};
    for (const auto& c : cases) EXPECT_EQ(platform::whole_seconds(c.in), c.out) << c.in;
}

TEST(Clock, SeamMovesBothClocks) {
    const auto wall = platform::wall_now();
    const auto mono = platform::mono_now();
    // Advancing the seam moves the wall clock and the monotonic clock together.
    platform::testing::advance(std::chrono::seconds(7));
    EXPECT_GE(platform::seconds_since(wall), 7.0);
    EXPECT_GE(platform::mono_now() - mono, std::chrono::seconds(7));
    // Reset takes the advance back, so the wall reading falls below seven seconds again.
    platform::testing::reset();
    EXPECT_LT(platform::seconds_since(wall), 7.0);
}

// A disarmed deadline never passes and its cancellation point never throws.
TEST(Deadline, PassesOnlyWhenArmedAndDue) {
    platform::disarm_deadline();
    EXPECT_FALSE(platform::deadline_passed());
    EXPECT_NO_THROW(platform::cancellation_point());

    platform::arm_deadline(std::chrono::seconds(10));
    EXPECT_FALSE(platform::deadline_passed());
    // Eleven seconds past a ten-second arm, the deadline is due and the cancellation point throws.
    platform::testing::advance(std::chrono::seconds(11));
    EXPECT_TRUE(platform::deadline_passed());
    EXPECT_THROW(platform::cancellation_point(), platform::deadline_expired);
    platform::testing::reset();

    platform::arm_deadline(std::chrono::seconds(10));
    platform::testing::expire_deadline();
    EXPECT_TRUE(platform::deadline_passed());
    platform::disarm_deadline();
    EXPECT_FALSE(platform::deadline_passed());
}

TEST(Deadline, ExpiresAtTheChosenCancellationPoint) {
    platform::arm_deadline(std::chrono::seconds(10));
    // The third cancellation point counted from here throws; disarming and rearming does not
    // restart the count.
    platform::testing::expire_at_cancellation_point(3);
    EXPECT_NO_THROW(platform::cancellation_point());
    platform::disarm_deadline();  // points pass on across iterations
    platform::arm_deadline(std::chrono::seconds(10));
    EXPECT_NO_THROW(platform::cancellation_point());
    // This is the third point: the first came before the rearm, the second just above.
    EXPECT_THROW(platform::cancellation_point(), platform::deadline_expired);
    EXPECT_TRUE(platform::deadline_passed());
    platform::disarm_deadline();
    platform::arm_deadline(std::chrono::seconds(10));
    // After the throw, a fresh arm passes its first point: the chosen expiry fired only once.
    EXPECT_NO_THROW(platform::cancellation_point());
    platform::disarm_deadline();
}

}  // namespace
