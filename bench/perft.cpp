// Perft benchmark: counts the legal move paths from a position to each depth
// with the engine's generation, make and legality test, and prints the count
// and the leaves per second of each depth. Without arguments it runs the two
// reference positions to their deep counts and checks them; with arguments
// "perft DEPTH [FEN]" it runs the start position or FEN to DEPTH.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "../tests/move/perft.hpp"

namespace {

struct reference {
    const char* fen;
    std::vector<std::uint64_t> counts;  // depth 1, 2, ...
};

// Counts under this engine's rules: promotion to a queen only, the FEN's
// en-passant field ignored.
const std::vector<reference> references = {
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
     {20, 400, 8902, 197281, 4865609, 119060324}},
    {"r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
     {6, 228, 8087, 320802, 11875685}},
};

// Runs depths 1..max_depth; returns false when a count differs from expected.
bool run(const std::string& fen, int max_depth, const std::vector<std::uint64_t>& expected) {
    std::printf("%s\n", fen.c_str());
    bool all_match = true;
    for (int depth = 1; depth <= max_depth; ++depth) {
        const bitboards::board_setup setup = movegen_test::set_position(fen);
        const auto start = std::chrono::steady_clock::now();
        const std::uint64_t leaves =
            movegen_test::perft(setup.side, no_square, setup.castle_flags, depth);
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        const double rate = elapsed.count() > 0 ? static_cast<double>(leaves) / elapsed.count() : 0;
        std::printf("  depth %d: %llu leaves, %.3f s, %.2f million leaves/s", depth,
                    static_cast<unsigned long long>(leaves), elapsed.count(), rate / 1e6);
        const std::size_t index = static_cast<std::size_t>(depth - 1);
        if (index < expected.size()) {
            const bool match = leaves == expected[index];
            all_match = all_match && match;
            std::printf("  %s (expected %llu)", match ? "ok" : "MISMATCH",
                        static_cast<unsigned long long>(expected[index]));
        }
        std::printf("\n");
    }
    return all_match;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1) {
        const int depth = std::atoi(argv[1]);
        const std::string fen = argc > 2 ? argv[2] : references[0].fen;
        run(fen, depth, fen == references[0].fen ? references[0].counts : std::vector<std::uint64_t>{});
        return 0;
    }
    bool all_match = true;
    for (const reference& r : references) {
        all_match = run(r.fen, static_cast<int>(r.counts.size()), r.counts) && all_match;
    }
    std::printf("%s\n", all_match ? "all counts match" : "COUNTS DIFFER");
    return all_match ? 0 : 1;
}
