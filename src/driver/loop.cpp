// The driver's main loop: read commands while it is not the engine's turn
// (or in force mode), think on the engine's turn, and play every move.
#include "driver/driver.hpp"
#include "move/search.hpp"
#include "protocol/xboard.hpp"

namespace driver {

namespace {

void log_sides(const driver_state& d) {
    xboard::log_line(d.side, d.engine_side, xboard::xboard_force);
}

// A user move or "go": the move in hand, the engine's side, the log lines.
void take_user_move_or_go(driver_state& d) {
    d.score = 0;
    move::move_from = xboard::xboard_from;
    move::move_to = xboard::xboard_to;
    log_sides(d);
    if (move::move_from == xboard::from_go) d.engine_side = d.side;
    log_sides(d);
    bitboards::print_chessboard(xboard::file_log);
}

void refuse_position() {
    constexpr std::string_view reply = "Error (illegal position): setboard";
    console::write_line(reply);
    console::flush_output();
    xboard::log_line(reply);
    xboard::flush_log();
}

enum class read_outcome { set_up, move_or_go };

read_outcome read_command(driver_state& d) {
    const move_pair announce =
        xboard::xboard_force ? move_pair{} : move_pair{move::move_from, move::move_to};
    xboard::read_xboard(announce);
    if (xboard::xboard_from == xboard::from_setboard) {
        const std::string_view fen(xboard::xboard_fen.data(),
                                   static_cast<std::size_t>(xboard::xboard_fen_last));
        if (set_up(d, fen)) {
            bitboards::print_chessboard(xboard::file_log);
        } else {
            refuse_position();
        }
        // The move in hand belongs to the game before the set-up: nothing is
        // announced until the engine has played in the new one.
        move::move_from = no_square;
        move::move_to = no_square;
        return read_outcome::set_up;
    }
    if (xboard::xboard_from == xboard::from_sortie) throw xboard::sortie("main:115");
    take_user_move_or_go(d);
    return read_outcome::move_or_go;
}

bool engines_turn(const driver_state& d) {
    return d.side == d.engine_side && !xboard::xboard_force;
}

void main_loop(driver_state& d) {
    for (;;) {
        if (!engines_turn(d)) {
            if (read_command(d) == read_outcome::set_up) continue;
        }
        if (engines_turn(d)) think(d);
        if (!play_game_move(d)) return;
    }
}

}  // namespace

void run(const std::filesystem::path& book_folder) {
    try {
        driver_state d;
        start_game(d, book_folder);
        main_loop(d);
    } catch (const xboard::sortie&) {
        xboard::log_line("Sortie raised, exiting");
        xboard::flush_log();
    }
}

}  // namespace driver
