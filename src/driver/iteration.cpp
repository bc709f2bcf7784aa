// One deepening iteration: save the position, clear the statistics, search
// the root with an aspiration window until the score falls inside it, log the
// "res:" line and apply the time rule.
#include "driver/driver.hpp"
#include "move/make.hpp"
#include "move/search.hpp"
#include "platform/deadline.hpp"
#include "protocol/xboard.hpp"

namespace driver {

namespace {

constexpr std::int64_t half = 2;
constexpr std::int64_t moves_factor = 13;

void clear_statistics() {
    move::nb_pos = 0;
    move::nb_moves_made = 0;
    move::hash_hits = 0;
    move::max_prof = 0;
}

// Searches until alpha < score < beta; a mate score ends thinking at once.
void aspiration_loop(driver_state& d) {
    for (;;) {
        d.score = move::gen_moves(d.alpha, d.beta, d.side, d.ep_square, d.castle_flags, 0, false,
                                  d.depth, d.white_material, d.black_material);
        // A re-search can end without a move; thinking then falls back on this one.
        if (move::move_from != no_square) d.found = {move::move_from, move::move_to};
        if (d.score == mate_score || d.score == -mate_score) throw move::end_thinking("main:147");
        if (d.alpha < d.score && d.score < d.beta) return;
        if (d.score > d.alpha) {  // fail high
            d.alpha = d.score - 1;
            d.beta = infinite_score;
        } else {  // fail low
            d.alpha = -infinite_score;
            d.beta = d.score + 1;
        }
    }
}

}  // namespace

// Rule 1 (no moves per control): more than half the increment.
// Rule 2 (no increment): more than 13 times the base minutes divided by the
// moves per control; only with moves per control, so it never divides by 0.
bool time_rule_stops(std::int32_t seconds) {
    const std::int64_t t1 = xboard::xt1, t2 = xboard::xt2, t3 = xboard::xt3;
    if (t1 == 0 && seconds > t3 / half) return true;
    if (t1 != 0 && t3 == 0 && seconds > (moves_factor * t2) / t1) return true;
    return false;
}

void deepening_iteration(driver_state& d) {
    save_position(d);
    clear_statistics();
    aspiration_loop(d);
    d.alpha = d.score - window_half;
    d.beta = d.score + window_half;
    xboard::end_time = platform::wall_now();
    d.seconds = platform::whole_seconds(
        std::chrono::duration_cast<std::chrono::nanoseconds>(xboard::end_time - xboard::start_time)
            .count());
    xboard::log_line("res:", d.depth, move::move_from, move::move_to, d.score, d.seconds);
    platform::cancellation_point();
    xboard::flush_log();
    if (time_rule_stops(d.seconds)) throw move::end_thinking("main:158");
    d.depth += depth_step;
    // Deeper iterations would not fit the table's depth field.
    if (d.depth > max_depth) throw move::end_thinking("main:max_depth");
}

}  // namespace driver
