// Wall and monotonic clocks with a test offset shared by both.
#include "platform/clock.hpp"

#include <ctime>

namespace platform {

namespace {
// Added to both clocks and moved only by testing::advance and reset, so a test can make time pass
// without waiting.
std::chrono::nanoseconds test_offset{0};
}

wall_time wall_now() {
    return std::chrono::system_clock::now() +
           std::chrono::duration_cast<std::chrono::system_clock::duration>(test_offset);
}

mono_time mono_now() {
    return std::chrono::steady_clock::now() +
           std::chrono::duration_cast<std::chrono::steady_clock::duration>(test_offset);
}

// An advance made after start was read counts as elapsed time.
std::int64_t nanoseconds_since(wall_time start) {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(wall_now() - start).count();
}

double seconds_since(wall_time start) {
    return std::chrono::duration<double>(wall_now() - start).count();
}

// Rounds to the nearest whole second, with halves away from zero: 1'500'000'000 gives 2,
// 1'400'000'000 gives 1, and -1'500'000'000 gives -2.
std::int32_t whole_seconds(std::int64_t nanoseconds) {
    constexpr std::int64_t per_second = 1'000'000'000;
    std::int64_t whole = nanoseconds / per_second;  // truncates toward zero
    const std::int64_t rest = nanoseconds - whole * per_second;
    const std::int64_t magnitude = rest < 0 ? -rest : rest;
    // rest keeps the sign of nanoseconds, so its magnitude is compared against half a second.
    if (2 * magnitude >= per_second) whole += nanoseconds >= 0 ? 1 : -1;
    return static_cast<std::int32_t>(whole);
}

local_date local_now() {
    const wall_time now = wall_now();
    const std::time_t t = std::chrono::system_clock::to_time_t(now);
    std::tm parts{};
    localtime_r(&t, &parts);
    // The time past t is added back, so the seconds of the day keep their fraction.
    const auto since_second =
        now - std::chrono::system_clock::from_time_t(t);
    const double fraction = std::chrono::duration<double>(since_second).count();
    return {parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday,
            parts.tm_hour * 3600.0 + parts.tm_min * 60.0 + parts.tm_sec + fraction};
}

namespace testing {
void advance(std::chrono::nanoseconds amount) { test_offset += amount; }
void reset() { test_offset = std::chrono::nanoseconds{0}; }
}  // namespace testing

}  // namespace platform
