// Thinking about one move: the book probe, then iterative deepening in which
// every iteration runs under its own 10-second deadline, and the end of
// thinking, which logs the time spent. Thinking always ends by
// move::end_thinking; the move to play is then in move::move_from/move_to.
#include <cstdio>

#include "book/hashbook.hpp"
#include "driver/driver.hpp"
#include "move/make.hpp"
#include "move/search.hpp"
#include "platform/deadline.hpp"
#include "protocol/xboard.hpp"

namespace driver {

namespace {

constexpr std::int64_t nanoseconds_per_second = 1'000'000'000;

void probe_book(driver_state& d) {
    const move_pair book = hashbook::get_book(d.side, d.castle_flags, d.ep_square);
    move::move_from = book.from;
    move::move_to = book.to;
    if (move::move_from == no_square) return;
    if (is_legal_game_move(d, book)) throw move::end_thinking("main:130");
    // A book entry that is not legal here (a key collision) is dropped.
    move::move_from = no_square;
    move::move_to = no_square;
}

// Runs iterations until one ends thinking. Each runs as the block guarded by
// its deadline: an expiry leaves it at its next cancellation point (or lets it
// finish), after which the position is put back and thinking ends.
[[noreturn]] void deepen(driver_state& d) {
    for (;;) {
        d.think_start = platform::mono_now();
        xboard::start_time = platform::wall_now();
        platform::arm_deadline(iteration_deadline);
        try {
            deepening_iteration(d);
        } catch (const platform::deadline_expired&) {
            // left at a cancellation point; handled below
        } catch (...) {
            platform::disarm_deadline();  // an expired deadline is then ignored
            throw;
        }
        const bool timed_out = platform::deadline_passed();
        platform::disarm_deadline();
        if (timed_out) {
            xboard::log_line("Interrupted");
            put_position_back(d);
            throw move::end_thinking("main:140");
        }
    }
}

void log_end_of_thinking(driver_state& d) {
    xboard::log_line("End thinking");
    const std::int64_t elapsed =
        std::chrono::duration_cast<std::chrono::nanoseconds>(platform::mono_now() - d.think_start)
            .count();
    d.seconds = platform::whole_seconds(platform::nanoseconds_since(xboard::start_time));
    std::size_t length = 0;
    const auto image = elapsed_image(elapsed, length);
    xboard::log_line(std::string_view(image.data(), length), d.seconds);
    xboard::flush_log();
}

}  // namespace

std::array<char, 32> elapsed_image(std::int64_t nanoseconds, std::size_t& length) {
    std::array<char, 32> text{};
    const bool negative = nanoseconds < 0;
    const std::uint64_t magnitude =
        negative ? 0 - static_cast<std::uint64_t>(nanoseconds) : static_cast<std::uint64_t>(nanoseconds);
    const int written = std::snprintf(
        text.data(), text.size(), "%c%llu.%09llu", negative ? '-' : ' ',
        static_cast<unsigned long long>(magnitude / nanoseconds_per_second),
        static_cast<unsigned long long>(magnitude % nanoseconds_per_second));
    length = written > 0 ? static_cast<std::size_t>(written) : 0;
    return text;
}

// The engine never announces an illegal move, and never falls silent (the
// final wait) while the game still has a legal move.
void choose_move_to_play(const driver_state& d) {
    const move_pair chosen{move::move_from, move::move_to};
    if (chosen.from != no_square && is_legal_game_move(d, chosen)) return;
    const bool fall_back_on_found =
        chosen.from == no_square && d.found.from != no_square && is_legal_game_move(d, d.found);
    const move_pair replacement = fall_back_on_found ? d.found : first_legal_game_move(d);
    if (replacement.from == chosen.from && replacement.to == chosen.to) return;
    xboard::log_line("Move replaced:", chosen.from, chosen.to, replacement.from, replacement.to);
    move::move_from = replacement.from;
    move::move_to = replacement.to;
}

void think(driver_state& d) {
    try {
        d.found = {};
        probe_book(d);
        move::move_from = no_square;
        move::move_to = no_square;
        d.depth = start_depth;
        d.alpha = -infinite_score;
        d.beta = infinite_score;
        deepen(d);
    } catch (const move::end_thinking&) {
        log_end_of_thinking(d);
    }
    choose_move_to_play(d);
}

}  // namespace driver
