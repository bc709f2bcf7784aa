// The driver: start-up of the game, the main loop that reads commands and
// plays moves, thinking by iterative deepening under the time rules and the
// per-iteration deadline, and playing a move on the game position.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string_view>

#include "board/bitboards.hpp"
#include "common/types.hpp"
#include "platform/clock.hpp"

namespace driver {

inline constexpr std::int32_t start_depth = 10;    // tenths of a ply
inline constexpr std::int32_t depth_step = 20;     // two plies per iteration
inline constexpr std::int32_t window_half = 10;    // aspiration window around the last score
inline constexpr std::int32_t max_depth = 1023;    // the table's 11-bit depth field
inline constexpr std::chrono::seconds iteration_deadline{10};
inline constexpr std::int32_t start_white_material = 3900;
inline constexpr std::int32_t promotion_gain = 800;  // queen minus pawn

// The game state that is not part of the board.
struct driver_state {
    color side = bitboards::white;          // side to move in the game
    color engine_side = bitboards::black;   // side the engine plays
    castle_flags_t castle_flags = castling::rights_mask;
    std::int32_t ep_square = no_square;
    std::int32_t white_material = start_white_material;
    std::int32_t black_material = -start_white_material;
    std::int32_t score = 0;                 // last search result for the move in hand
    move_pair found{};                      // last move a search of this thinking ended with
    std::int32_t depth = start_depth;
    std::int32_t alpha = -infinite_score;
    std::int32_t beta = infinite_score;
    std::int32_t seconds = 0;
    bitboards::saved_state saved_state{};
    std::array<piece_code, bitboards::board_squares> saved_board{};
    platform::mono_time think_start{};
};

// Runs the engine: sets up the start position, loads the book from
// book_folder and loops until "quit", end of input or the final wait.
// Catches xboard::sortie; every other error goes to the caller.
void run(const std::filesystem::path& book_folder = {});

// Steps of the loop, exposed for tests.
void start_game(driver_state& d, const std::filesystem::path& book_folder);
// Sets up a "setboard" position; false (and nothing changed) when the
// position cannot be held.
bool set_up(driver_state& d, std::string_view fen);
// Thinks about one move; leaves it in move::move_from / move::move_to.
void think(driver_state& d);
// The end of thinking's last step: an illegal move is replaced by the first
// legal move, no move by the move found last (when legal) or else the first
// legal move, each with a "Move replaced:" log line; none stays only when the
// side to move has no legal move.
void choose_move_to_play(const driver_state& d);
// Saves the position in d (boards and board array) and puts it back.
void save_position(driver_state& d);
void put_position_back(const driver_state& d);
// One deepening iteration (the block guarded by the deadline).
void deepening_iteration(driver_state& d);
// The time rule after an iteration of the given whole seconds, from the
// fields of the last "level" command.
bool time_rule_stops(std::int32_t seconds);
// Plays the move in move::move_from / move::move_to; false when the move was
// none and the driver must end after its final wait.
bool play_game_move(driver_state& d);

// True when from -> to is a legal move of the side to move in the game.
bool is_legal_game_move(const driver_state& d, move_pair m);
// The first legal move of the side to move in the game, none when there is none.
move_pair first_legal_game_move(const driver_state& d);

// " 12.345678901" for 12345678901 ns: sign blank, whole seconds, 9 decimals.
std::array<char, 32> elapsed_image(std::int64_t nanoseconds, std::size_t& length);

}  // namespace driver
