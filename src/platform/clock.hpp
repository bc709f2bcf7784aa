// The engine's view of time: a wall clock with the local date, a monotonic
// clock for measured durations, and a seam that lets tests move both clocks
// forward without sleeping.
#pragma once

#include <chrono>
#include <cstdint>

namespace platform {

using wall_time = std::chrono::system_clock::time_point;
using mono_time = std::chrono::steady_clock::time_point;

wall_time wall_now();
mono_time mono_now();

// Nanoseconds from start to now on the wall clock.
std::int64_t nanoseconds_since(wall_time start);
// Seconds from start to now on the wall clock, with sub-second resolution.
double seconds_since(wall_time start);

// Whole seconds of an elapsed time in nanoseconds: rounded to the nearest
// second, halves away from zero.
std::int32_t whole_seconds(std::int64_t nanoseconds);

struct local_date {
    int year;        // e.g. 2026
    int month;       // 1..12
    int day;         // 1..31
    double seconds;  // seconds since local midnight, sub-second resolution
};
local_date local_now();

namespace testing {
// Moves both clocks forward by the given amount (cumulative).
void advance(std::chrono::nanoseconds amount);
// Back to the real clocks.
void reset();
}  // namespace testing

}  // namespace platform
