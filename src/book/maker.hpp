// The book maker: reads games as text, one per line ("1-0 e2e4 e7e5 ..."),
// plays every move with the engine's own game make and adds the moves of
// each position to the book tables with put_book. Used by the make_book tool.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <limits>
#include <string>

namespace hashbook {

struct maker_options {
    // Plies taken from the start of each game.
    std::int32_t plies = std::numeric_limits<std::int32_t>::max();
    // A move played by fewer than this share (0..1) of the games that play
    // on from its position is left out.
    double min_share = 0.0;
};

struct maker_summary {
    std::int32_t games = 0;      // lines played through
    std::int32_t skipped = 0;    // lines reported and skipped
    std::int32_t positions = 0;  // records in use
    std::int32_t moves_left_out = 0;  // distinct (position, move) pairs under the share
    std::int32_t not_added = 0;  // additions refused because the table was full
    bool read_to_end = true;     // false when reading the games failed before their end
    std::string read_failure;    // the system's reason for that failure, when it gave one
};

// Adds the games to the tables (which the caller has started empty). Needs
// the board, evaluation and hash modules started. Each line that does not
// begin with a result ("1-0", "0-1", "1/2-1/2", "*"), does not parse or
// holds an illegal move is reported on report with its line number and
// skipped, and so is the first addition refused by a full table. Blank
// lines are ignored. A read error ends the reading like the end of input
// does, so read_to_end tells the two apart (and read_failure says why):
// without it, the book holds only part of the games.
maker_summary make_book(std::istream& games, const maker_options& options, std::ostream& report);

}  // namespace hashbook
