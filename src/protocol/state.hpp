// The protocol module's state: what the interface's commands set and the
// driver and the search read, and the exception that leaves the program.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>

#include "common/errors.hpp"
#include "platform/clock.hpp"

namespace xboard {

// Result codes of a read in xboard_from (and xboard_to for go and sortie);
// any value 0..63 is a square of a user move.
inline constexpr std::int32_t from_go = -1;
inline constexpr std::int32_t from_sortie = -2;
inline constexpr std::int32_t from_setboard = -3;

inline constexpr std::size_t fen_capacity = 256;

extern bool xboard_force;                       // force mode: set by "force", cleared by "go"
extern std::int32_t xboard_from;                // from-square or result code of the last read
extern std::int32_t xboard_to;                  // to-square; -1 after go, -2 after a failure
extern std::array<char, fen_capacity> xboard_fen;  // FEN text of the last "setboard"
extern std::int32_t xboard_fen_last;            // its length; 0 at the start of every read
extern std::int32_t xt1;                        // "level": moves per time control (0: whole game)
extern std::int32_t xt2;                        // "level": base time in minutes
extern std::int32_t xt3;                        // "level": increment in seconds
extern std::int32_t xtime;                      // the last "time" value; only logged
extern platform::wall_time start_time;          // start of the current deepening iteration
extern platform::wall_time end_time;            // end of the last completed iteration

// Leave the program: raised by "quit" and by the driver after a failed read.
class sortie final : public errors::engine_error {
public:
    explicit sortie(std::string message = "") : engine_error(std::move(message)) {}
    const char* full_name() const noexcept override { return "XBOARD.SORTIE"; }
};

}  // namespace xboard
