// The part of a search node that the make, the move generation and the mate
// test work with: the node's en-passant square, castle flags, quiescence flag
// and its three move lists. The search creates one per activation; tests and
// tools build one without a search.
#pragma once

#include <cstdint>

#include "common/types.hpp"

namespace move {

struct search_node {
    std::int32_t ep_square = no_square;  // en-passant target for the side to move, -1 none
    castle_flags_t castle_flags = 0;     // rights bits 0-3, castled bits 4-7
    bool quiescence = false;
    move_list good_list;                 // slot 0 reserved for the table move
    move_list bad_list;
    move_list quiet_list;
};

}  // namespace move
