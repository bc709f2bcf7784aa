// The search: the recursive minimax alpha-beta node `gen_moves` (white-positive
// scores at every ply), its statistics, the result channel that hands the
// root's move to the driver, and the exception that ends thinking. The steps
// that tests look at one by one (ordering, the hash-move check, the root time
// test) are declared in `search_steps`.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "common/errors.hpp"
#include "common/types.hpp"
#include "move/node.hpp"

namespace move {

// Stop thinking about this move: raised by the root time test and by the
// driver, caught only by the driver.
class end_thinking final : public errors::engine_error {
public:
    explicit end_thinking(std::string message = "") : engine_error(std::move(message)) {}
    const char* full_name() const noexcept override { return "MOVE.END_THINKING"; }
};

// Message of the root time test's raise.
inline constexpr const char* root_time_message = "move:732";

// Search statistics, zeroed by the driver before each iteration and logged at
// the root. The 32-bit counters wrap around (no overflow fault).
extern std::int32_t nb_pos;     // nodes entered
extern std::int32_t hash_hits;  // probes that found the position's key
extern std::int32_t max_prof;   // deepest ply entered

// The result channel: the root's move (from, to), -1 for none.
extern square move_from;
extern square move_to;

inline constexpr std::int32_t one_ply = 10;  // depth is counted in tenths of a ply
inline constexpr std::int32_t draw_score = 0;
// Lines deeper than this end in the static evaluation (checks cost no depth).
inline constexpr std::int32_t max_search_ply = 100;

// One search node. side 1 is White (maximises), any other value Black
// (minimises); the position is the global one. Returns the node's score; at
// ply 0 also sets move_from / move_to and writes the root log lines.
std::int32_t gen_moves(std::int32_t alpha, std::int32_t beta, color side, std::int32_t ep_square,
                       castle_flags_t castle_flags, std::int32_t ply, bool quiescence,
                       std::int32_t depth, std::int32_t white_material,
                       std::int32_t black_material);

namespace search_steps {

// True when from -> to is a move that the generator would list for side in
// this node: the mover's piece on from, a reachable target that is not its
// own piece, en passant only onto the node's square, castling only with the
// right and the generator's conditions (never in a quiescence node).
bool hash_move_fits(const search_node& node, square from, square to, color side);

// Turns the node's three generated lists into the one list the move loop
// walks: good moves from slot 1 sorted by score (stable, best first), then
// the quiet moves, then the bad captures; when first_index is 0 (a hash move
// waits in slot 0), the first copy of (hash_from, hash_to) behind slot 0 is
// blanked (from -1) and first_index becomes 1.
void order_moves(search_node& node, std::int32_t& first_index, square hash_from, square hash_to);

// True when the move from -> to of side, which captures nothing, can give no
// check, directly or by uncovering a line: in a quiescence node its make would
// only be rejected. False whenever a check is conceivable (promotion,
// castling, a target or from square on a suitable line of the enemy king).
bool quiet_move_cannot_check(square from, square to, color side);

// Raises end_thinking("move:732") when xboard::xt1 is 0 and the whole seconds
// since xboard::start_time exceed xboard::xt3 / 2.
void root_time_test();

}  // namespace search_steps

}  // namespace move
