// A quick test that spares the make of most quiet moves in quiescence nodes.
// There the make accepts a move that captures nothing only when it gives
// check; a move that can give no check, directly or by uncovering a line
// onto the enemy king, would be made, rejected and unmade, with nothing left
// behind but its count in nb_moves_made. The test is conservative: whenever
// a check is conceivable it answers false and the move is made.
#include <array>

#include "board/bitboards.hpp"
#include "board/bitscan.hpp"
#include "move/search.hpp"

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

constexpr piece_code kind_mask = 0x07;
constexpr int white_last_rank = 7;
constexpr int castling_step = 2;

}  // namespace

bool quiet_move_cannot_check(square from, square to, color side) {
    using namespace bitboards;
    const bool white_moves = side == white;
    const bitboard enemy_kings = white_moves ? black_kings_i : white_kings_i;
    if (enemy_kings == 0) return false;
    // The king that the make's check test looks at.
    const square king_square =
        white_moves ? bitscan::last_one(enemy_kings) : bitscan::first_one(enemy_kings);
    const bitboard king_bit = set_mask_i[king_square];
    const square_lines& lines = lines_of[king_square];
    const bitboard orthogonal = lines.rank | lines.file;
    const bitboard diagonal = lines.diagonal | lines.anti_diagonal;
    const bitboard to_bit = set_mask_i[to];

    // Direct check from the target square.
    switch (chess_board[from] & kind_mask) {
        case pawn: {
            const int last_rank = white_moves ? white_last_rank : 0;
            if (to / files == last_rank) return false;  // the new queen may check
            const auto& attacks = white_moves ? white_pawn_attacks_i : black_pawn_attacks_i;
            if ((attacks[to] & king_bit) != 0) return false;
            break;
        }
        case knight:
            if ((knight_attacks_i[to] & king_bit) != 0) return false;
            break;
        case king: {
            const int step = to > from ? to - from : from - to;
            if (step == castling_step) return false;  // the rook may check
            // Next to the enemy king. The make's own-king test then fails
            // too, unless the mover has a second king (a set-up position)
            // and the test looks at the other one.
            if ((king_attacks_i[to] & king_bit) != 0) return false;
            break;
        }
        case bishop:
            if ((diagonal & to_bit) != 0) return false;
            break;
        case rook:
            if ((orthogonal & to_bit) != 0) return false;
            break;
        case queen:
            if (((orthogonal | diagonal) & to_bit) != 0) return false;
            break;
        default:
            return false;
    }

    // Discovered check: the from square on a line of the king that also holds
    // one of the mover's sliders of that line's kind.
    const bitboard from_bit = set_mask_i[from];
    const bitboard own_orthogonal =
        white_moves ? (white_rooks_i | white_queens_i) : (black_rooks_i | black_queens_i);
    const bitboard own_diagonal =
        white_moves ? (white_bishops_i | white_queens_i) : (black_bishops_i | black_queens_i);
    for (const bitboard line : {lines.rank, lines.file}) {
        if ((line & from_bit) != 0 && (line & own_orthogonal) != 0) return false;
    }
    for (const bitboard line : {lines.diagonal, lines.anti_diagonal}) {
        if ((line & from_bit) != 0 && (line & own_diagonal) != 0) return false;
    }
    return true;
}

}  // namespace move::search_steps
