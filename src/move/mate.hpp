// The mate test that the search runs on entry to every node, and the
// generation's test-only mode that it is built on: the side's pseudo-legal
// moves are tried, one at a time, until one leaves the own king unattacked.
#pragma once

#include "common/errors.hpp"
#include "common/types.hpp"
#include "move/node.hpp"

namespace move {

// "A legal move exists". The mate test reports that by its result instead of
// raising this, which would cost a throw at nearly every node in check; the
// type stays the module's name for that outcome.
class not_checkmated final : public errors::engine_error {
public:
    using engine_error::engine_error;
    const char* full_name() const noexcept override { return "MOVE.NOT_CHECKMATED"; }
};

// True when side (1 White, any other value Black) is in check and none of
// its pseudo-legal moves (castling excluded) leaves its king unattacked.
// A side not in check is never checkmated, stalemated or not, and costs one
// attack test. In check, each move tried adds one to nb_moves_made, and the
// first legal move ends the test, at a cancellation point of the iteration
// deadline (platform::cancellation_point). The position and key are left as
// found; the node's values are only read (ep_square, castle_flags).
bool checkmated(const search_node& node, color side);

// The same test for a caller that already knows whether side is in check
// (in_check must be is_in_check of side): spares the gate's attack test.
bool checkmated(const search_node& node, color side, bool in_check);

// The generation's test-only mode: for each square of pieces (side's pieces
// of the White-coded kind), lowest first, its captures and then its quiet
// moves, each lowest target first, are tried as a make in test mode judges
// them (legal = own king not attacked, quiescence ignored) and counted as
// makes; each trial changes only the boards that the king test reads and
// puts them back. Returns true at the first legal move, with the position
// restored; false when none is legal.
bool gen_moves_local_test_only(const search_node& node, bitboard pieces, piece_code kind,
                               color side);

}  // namespace move
