// The root's time test: when the time control gives no number of moves, the
// root stops thinking by itself once the iteration has run longer than half
// the increment, tested before each entry of its move loop.
#include <chrono>

#include "move/search.hpp"
#include "platform/clock.hpp"
#include "protocol/state.hpp"

namespace move::search_steps {

namespace {
constexpr std::int64_t nanoseconds_per_second = 1'000'000'000;
}

std::int32_t whole_seconds(std::int64_t elapsed_ns) {
    std::int64_t q = elapsed_ns / nanoseconds_per_second;  // truncates toward zero
    const std::int64_t r = elapsed_ns - q * nanoseconds_per_second;
    const std::int64_t magnitude = r < 0 ? -r : r;
    if (2 * magnitude >= nanoseconds_per_second) q += elapsed_ns >= 0 ? 1 : -1;
    return static_cast<std::int32_t>(q);
}

void root_time_test() {
    if (xboard::xt1 != 0) return;
    const std::int64_t elapsed_ns =
        std::chrono::duration_cast<std::chrono::nanoseconds>(platform::wall_now() -
                                                             xboard::start_time)
            .count();
    const std::int32_t limit = xboard::xt3 / 2;
    if (whole_seconds(elapsed_ns) > limit) throw end_thinking(root_time_message);
}

}  // namespace move::search_steps
