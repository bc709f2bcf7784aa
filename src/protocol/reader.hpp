// The xboard command reader and interpreter.
#pragma once

#include <string_view>

#include "common/types.hpp"

namespace xboard {

// Called by the driver whenever the engine is not to think. When
// announce.from is not -1 it first writes "move " and the two squares (e.g.
// "move e7e5") to standard output and flushes it; the driver passes the
// engine's last move outside force mode and (-1, -1) in force mode. Then it
// reads and interprets lines until "usermove", "setboard" or "go". On
// return xboard_from/xboard_to hold a user move's squares, or from_go in
// both, or from_setboard in xboard_from (xboard_to unchanged, the FEN text
// in xboard_fen[0 .. xboard_fen_last)), or from_sortie in both after "quit",
// end of input or any other failure (logged as "exception"). Only
// platform::deadline_expired passes through; no other error leaves it.
void read_xboard(move_pair announce);

// Interprets one command line (without its line end). True for "usermove",
// "setboard" and "go"; false for every other line. "quit" raises sortie
// and a malformed number in "time" or "level" raises number_error.
bool do_command(std::string_view line);

}  // namespace xboard
