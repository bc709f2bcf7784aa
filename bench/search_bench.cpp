// Search speed: deepens each of a fixed set of positions (openings,
// middlegames, endgames) as the driver does, with the full window and a
// fresh transposition table per position, and prints the nodes (the same on
// every run), the time and the nodes per second. The root log lines go to a
// log in the temporary folder.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>

#include "board/bitboards.hpp"
#include "eval/eval.hpp"
#include "hash/hash.hpp"
#include "move/make.hpp"
#include "move/search.hpp"
#include "protocol/log.hpp"
#include "protocol/state.hpp"

namespace {

struct bench_position {
    const char* name;
    const char* fen;
};

constexpr bench_position positions[] = {
    {"start", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"},
    {"open game", "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3"},
    {"queen's gambit", "rnbqkb1r/ppp2ppp/4pn2/3p4/2PP4/2N5/PP2PPPP/R1BQKBNR w KQkq - 2 4"},
    {"italian middlegame",
     "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10"},
    {"tactical middlegame",
     "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1"},
    {"black to move", "r2q1rk1/pp2bppp/2n1pn2/3p4/3P4/2NBPN2/PP3PPP/R2Q1RK1 b - - 0 9"},
    {"promotions", "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1"},
    {"rook endgame", "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1"},
    {"pawn endgame", "8/5k2/3p4/1p1Pp2p/pP2Pp1P/P4P1K/8/8 b - - 0 1"},
    {"queen endgame", "8/6k1/5p2/3Q4/8/6P1/5q1P/6K1 w - - 0 1"},
};

constexpr std::int32_t first_depth = 10;
constexpr std::int32_t depth_step = 20;
constexpr std::int32_t last_depth = 50;

}  // namespace

int main() {
    hash::start_up();
    eval::start_up();
    xboard::start_up(std::filesystem::temp_directory_path());
    xboard::xt1 = 40;  // a number of moves per control: no root time test

    std::uint64_t total_nodes = 0;
    double total_seconds = 0;
    for (const bench_position& p : positions) {
        castle_flags_t flags = 0;
        const bitboards::board_setup setup = bitboards::init_boards(p.fen, flags);
        bitboards::init_masks();
        bitboards::init_attacks();
        hash::make_z_i(setup.side);
        hash::mark_all_empty();
        bitboards::start_up();
        bitboards::movenum = 0;
        bitboards::first_ply = 0;

        std::uint64_t nodes = 0;
        std::int32_t score = 0;
        const auto start = std::chrono::steady_clock::now();
        for (std::int32_t depth = first_depth; depth <= last_depth; depth += depth_step) {
            move::nb_pos = 0;
            move::nb_moves_made = 0;
            move::hash_hits = 0;
            move::max_prof = 0;
            score = move::gen_moves(-infinite_score, infinite_score, setup.side, setup.ep_square,
                                    flags, 0, false, depth, setup.white_material,
                                    setup.black_material);
            nodes += static_cast<std::uint32_t>(move::nb_pos);
        }
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        total_nodes += nodes;
        total_seconds += seconds;
        std::printf("%-20s nodes %10llu  score %6d  move %2d-%2d  %8.3f s\n", p.name,
                    static_cast<unsigned long long>(nodes), score, move::move_from, move::move_to,
                    seconds);
    }
    std::printf("total nodes %llu\n", static_cast<unsigned long long>(total_nodes));
    std::printf("time %.3f s\n", total_seconds);
    std::printf("nodes per second %.0f\n",
                total_seconds > 0 ? static_cast<double>(total_nodes) / total_seconds : 0.0);
    return 0;
}
