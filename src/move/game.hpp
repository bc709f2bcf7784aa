// The game make: plays a move on the game position for good, outside any
// search node, with the game's castle flags and en-passant square as
// arguments. It sets no castled bit and leaves nb_moves_made alone.
#pragma once

#include <cstdint>

#include "common/types.hpp"

namespace move {

// Plays from -> to for side (1 or -1). legal is false when the mover's king is
// attacked afterwards; the move then stays on the board. A move whose from
// square holds no piece of side, whose to square holds one of side's pieces
// or a king, or a castling whose rook is not on its corner or whose king or
// rook target square is occupied, is refused: legal false and nothing changed
// (the result carries the given castle flags and en-passant square). So every
// position the game make leaves has its two kings. An en-passant square
// is used, and handed back, only when a pawn capture onto it can take an
// enemy pawn: empty, off the first and last ranks, the pawn behind it.
move_result really_do_move(square from, square to, color side, castle_flags_t castle_flags,
                           std::int32_t ep_square);

}  // namespace move
