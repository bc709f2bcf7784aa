// The book's tables and generator, and the module's start-up.
#include <cmath>
#include <cstdint>
#include <utility>

#include "book/hashbook.hpp"

namespace hashbook {

// Keeps the book's record table, its chain heads, the generator and the start date as module
// state. start_up_at resets all of them together: it empties both tables and re-seeds the
// generator from the date and the time. start_up does the same for the current local time.
std::array<book_record, record_count> hash_tab;
std::array<std::uint32_t, chain_count> hash_index;
std::int32_t last_elt = 1;
mt19937::generator g;
std::int32_t year = 0;
std::int32_t month = 0;
std::int32_t day = 0;
std::int64_t seconds = 0;

namespace {
constexpr std::int64_t nanoseconds_per_second = 1'000'000'000;
constexpr double nanoseconds_per_second_d = 1e9;
constexpr int seed_key_count = 4;
}  // namespace

std::uint32_t seconds_key(std::int64_t nanoseconds) {
    std::int64_t whole = nanoseconds / nanoseconds_per_second;
    // Rounds half up: 1,500,000,000 ns gives key 2, and 1,499,999,999 gives 1.
    if (2 * (nanoseconds % nanoseconds_per_second) >= nanoseconds_per_second) ++whole;
    return static_cast<std::uint32_t>(whole);
}

void start_up_at(const platform::local_date& now) {
    g = mt19937::generator{};
    mt19937::key_array keys(seed_key_count);

    hash_index.fill(no_record);
    for (book_record& r : hash_tab) make_empty(r);
    last_elt = 1;

    year = now.year;
    month = now.month;
    day = now.day;
    // Kept in nanoseconds: 12.5 seconds becomes 12,500,000,000.
    seconds = std::llround(now.seconds * nanoseconds_per_second_d);

    keys[0] = static_cast<std::uint32_t>(year);
    keys[1] = static_cast<std::uint32_t>(month);
    keys[2] = static_cast<std::uint32_t>(day);
    keys[3] = seconds_key(seconds);
    mt19937::reset(g, std::move(keys));
}

void start_up() { start_up_at(platform::local_now()); }

std::int32_t get_last() { return last_elt; }

}  // namespace hashbook
