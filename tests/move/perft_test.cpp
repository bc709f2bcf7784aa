// Perft over the generation, make and legality test, against known move-path
// counts under this engine's rules (promotion to a queen only, the FEN's
// en-passant field ignored). The deep counts run in bench/perft.
#include <gtest/gtest.h>

#include <string_view>
#include <vector>

#include "move/perft.hpp"

namespace {

using namespace movegen_test;

struct perft_case {
    std::string_view fen;
    std::vector<std::uint64_t> counts;  // depth 1, 2, ...
};

const perft_case perft_cases[] = {
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", {20, 400, 8902, 197281}},
    // Castling, pins, promotions with capture on both sides.
    {"r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1", {6, 228, 8087}},
    // En passant out of and into checks along the rank; no promotion within depth 4.
    {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", {14, 191, 2812, 43238}},
    // Black to move: the mirror of the second position.
    {"r2q1rk1/pP1p2pp/Q4n2/bbp1p3/Np6/1B3NBn/pPPP1PPP/R3K2R b KQ - 0 1", {6, 228, 8087}},
};

TEST(Perft, MatchesKnownCountsAndRestoresThePosition) {
    for (const perft_case& c : perft_cases) {
        const bitboards::board_setup setup = set_position(c.fen);
        const position_image before = take_image();
        for (std::size_t d = 0; d < c.counts.size(); ++d) {
            const int depth = static_cast<int>(d) + 1;
            EXPECT_EQ(perft(setup.side, no_square, setup.castle_flags, depth), c.counts[d])
                << c.fen << " depth " << depth;
        }
        EXPECT_EQ(take_image(), before) << c.fen;
    }
}

}  // namespace
