// Playing a move, the user's or the engine's, on the game position: the log
// lines, the game make, the material, castling and en-passant state, the side
// to move and the last irreversible move. A move of none is the final wait.
#include "driver/driver.hpp"
#include "move/game.hpp"
#include "move/search.hpp"
#include "protocol/xboard.hpp"

namespace driver {

namespace {

void update_material(driver_state& d, const move_result& r) {
    const std::int32_t captured_value = bitboards::piece_value[r.captured];
    if (d.side == bitboards::white) {
        d.black_material -= captured_value;
        if (r.promoted) d.white_material += promotion_gain;
    } else {
        d.white_material -= captured_value;
        if (r.promoted) d.black_material -= promotion_gain;
    }
}

bool pawn_on(square s) {
    const piece_code p = bitboards::chess_board[s];
    return p == bitboards::white_pawn || p == bitboards::black_pawn;
}

// The final wait: one more line is read and ignored.
void final_wait() {
    console::line_buffer buffer;
    console::read_line(buffer);
}

}  // namespace

bool play_game_move(driver_state& d) {
    ++bitboards::movenum;
    xboard::log_line("res:", move::move_from, move::move_to, d.score);
    if (move::move_from == no_square) {
        final_wait();
        return false;
    }
    const move_result r =
        move::really_do_move(move::move_from, move::move_to, d.side, d.castle_flags, d.ep_square);
    xboard::log_line(static_cast<unsigned>(r.captured), bitboards::piece_value[r.captured],
                     r.promoted);
    xboard::flush_log();
    if (!r.legal) {
        xboard::log_line("erreur");
        xboard::flush_log();
        errors::raise_explicit("main:182");
    }
    bitboards::print_fen(xboard::file_log);
    update_material(d, r);
    d.castle_flags = r.castle_flags;
    d.ep_square = r.ep_square;
    d.side = -d.side;
    if (r.promoted || r.captured != bitboards::empty || pawn_on(move::move_to)) {
        bitboards::first_ply = bitboards::movenum;
    }
    return true;
}

}  // namespace driver
