// The root's time test: when the time control gives no number of moves, the
// root stops thinking by itself once the iteration has run longer than half
// the increment, tested before each entry of its move loop.
#include "move/search.hpp"
#include "platform/clock.hpp"
#include "protocol/state.hpp"

namespace move::search_steps {

void root_time_test() {
    if (xboard::xt1 != 0) return;
    const std::int64_t elapsed_ns = platform::nanoseconds_since(xboard::start_time);
    const std::int32_t limit = xboard::xt3 / 2;
    if (platform::whole_seconds(elapsed_ns) > limit) throw end_thinking(root_time_message);
}

}  // namespace move::search_steps
