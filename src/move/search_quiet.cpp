// A quick test that spares the make of most quiet moves in quiescence nodes.
// There the make accepts a move that captures nothing only when it gives
// check; a move that can give no check, directly or by uncovering a line
// onto the enemy king, would be made, rejected and unmade, with nothing left
// behind but its count in nb_moves_made. The test is conservative: whenever
// a check is conceivable it answers false and the move is made. Here: the
// king's lines and the per-node filter; the per-move test is inline in
// search_quiet.hpp.
#include <array>

#include "board/bitboards.hpp"
#include "board/bitscan.hpp"
#include "move/search.hpp"
#include "move/search_quiet.hpp"

namespace move::search_steps {

namespace {

// The four lines through a square (the square itself left out).
struct square_lines {
    bitboard rank;
    bitboard file;
    bitboard diagonal;      // a1-h8 direction
    bitboard anti_diagonal;  // a8-h1 direction
};

constexpr int files = 8;

constexpr std::array<square_lines, bitboards::board_squares> build_lines() {
    std::array<square_lines, bitboards::board_squares> lines{};
    for (int s = 0; s < bitboards::board_squares; ++s) {
        const int rank = s / files;
        const int file = s % files;
        for (int t = 0; t < bitboards::board_squares; ++t) {
            if (t == s) continue;
            const int r = t / files;
            const int f = t % files;
            const bitboard bit = bitboard{1} << t;
            if (r == rank) lines[s].rank |= bit;
            if (f == file) lines[s].file |= bit;
            if (r - f == rank - file) lines[s].diagonal |= bit;
            if (r + f == rank + file) lines[s].anti_diagonal |= bit;
        }
    }
    return lines;
}

constexpr std::array<square_lines, bitboards::board_squares> lines_of = build_lines();

}  // namespace

quiet_check_filter make_quiet_check_filter(color side) {
    using namespace bitboards;
    quiet_check_filter filter;
    filter.white_moves = side == white;
    const bitboard enemy_kings = filter.white_moves ? black_kings_i : white_kings_i;
    filter.enemy_king = enemy_kings != 0;
    if (!filter.enemy_king) return filter;
    const square king_square =
        filter.white_moves ? bitscan::last_one(enemy_kings) : bitscan::first_one(enemy_kings);
    const square_lines& lines = lines_of[king_square];
    filter.king_bit = set_mask_i[king_square];
    filter.orthogonal = lines.rank | lines.file;
    filter.diagonal = lines.diagonal | lines.anti_diagonal;

    // Discovered check: a from square on a line of the king that also holds
    // one of the mover's sliders of that line's kind.
    const bitboard own_orthogonal = filter.white_moves ? (white_rooks_i | white_queens_i)
                                                       : (black_rooks_i | black_queens_i);
    const bitboard own_diagonal = filter.white_moves ? (white_bishops_i | white_queens_i)
                                                     : (black_bishops_i | black_queens_i);
    for (const bitboard line : {lines.rank, lines.file}) {
        if ((line & own_orthogonal) != 0) filter.discovering |= line;
    }
    for (const bitboard line : {lines.diagonal, lines.anti_diagonal}) {
        if ((line & own_diagonal) != 0) filter.discovering |= line;
    }
    return filter;
}

bool quiet_move_cannot_check(square from, square to, color side) {
    return quiet_move_cannot_check(make_quiet_check_filter(side), from, to);
}

}  // namespace move::search_steps
