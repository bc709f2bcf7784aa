// Diagnostic text output of the position (board grids, FEN placement,
// single bitboards) and the consistency check of the board against its
// bitboards. The driver writes the grid and the placement to the log.
#include <iostream>
#include <string>

#include "board/bitboards.hpp"
#include "common/errors.hpp"

namespace bitboards {

// Sixty-four stored boards. print_chessboard2(n) reads one with at(), so an n outside 0..63 throws
// std::out_of_range.
std::array<std::array<piece_code, board_squares>, board_squares> tmp_chess{};

namespace {

constexpr int files = 8;
constexpr int ranks = 8;
constexpr int diamond_lines = 15;
constexpr int widest_line = 8;

bool holds(bitboard b, square s) { return (b & (bitboard{1} << s)) != 0; }

// The twelve piece boards in the order the grid tests them, with their cells.
struct board_cell {
    const bitboard* board;
    const char* cell;
};
// A square held by several of these boards prints several cells, and one in all_pieces_i but in
// none of them prints nothing, so a misaligned row shows that the boards disagree.
const std::array<board_cell, 12> grid_order = {{{&white_rooks_i, "R "},   {&black_rooks_i, "r "},
                                                {&white_knights_i, "N "}, {&black_knights_i, "n "},
                                                {&white_bishops_i, "B "}, {&black_bishops_i, "b "},
                                                {&white_queens_i, "Q "},  {&black_queens_i, "q "},
                                                {&white_kings_i, "K "},   {&black_kings_i, "k "},
                                                {&white_pawns_i, "P "},   {&black_pawns_i, "p "}}};

// Rank 8 is printed first, files a to h. Codes without a letter (4, 8, 12) print nothing, which
// shortens the row.
void print_code_grid(std::ostream& out, const std::array<piece_code, board_squares>& board) {
    for (int r = ranks - 1; r >= 0; --r) {
        for (int f = 0; f < files; ++f) {
            const piece_code code = board[r * files + f];
            if (code == empty) {
                out << ". ";
            } else if (const char c = piece_letter(code); c != '\0') {
                out << c << ' ';
            }
        }
        out << '\n';
    }
}

void print_grid(std::ostream& out, std::uint64_t b) {
    for (int r = ranks - 1; r >= 0; --r) {
        for (int f = 0; f < files; ++f) out << (holds(b, r * files + f) ? "X " : ". ");
        out << '\n';
    }
}

// True for 1..15 except 4, 8 and 12, the codes without a piece board; callers test this before
// dereferencing all_boards.
bool is_piece_code(int q) { return q >= 1 && q < piece_codes && all_boards[q] != nullptr; }

// The image of a non-negative number: a blank and its digits.
std::string image(int q) {
    std::string text(1, ' ');
    text += std::to_string(q);
    return text;
}

// Writes the label, the message, both grids and every colour, occupancy and piece board to
// standard output, then flushes so the report is out before the error is raised.
[[noreturn]] void big_error(std::string_view label, const std::string& message) {
    std::ostream& out = std::cout;
    out << label << '\n' << message << '\n';
    print_chessboard(out);
    out << '\n';
    print_code_grid(out, chess_board);
    out << "White pieces\n";
    print_grid(out, white_pieces_i);
    out << "Black pieces\n";
    print_grid(out, black_pieces_i);
    out << "All_pieces\n";
    print_grid(out, all_pieces_i);
    for (int q = 1; q < piece_codes; ++q) {
        if (!is_piece_code(q)) continue;
        out << "piece:" << image(q) << '\n';
        print_grid(out, *all_boards[q]);
    }
    out << '\n';
    out.flush();
    errors::raise_explicit("bitboards:720");
}

}  // namespace

// This grid is built from the piece bitboards, not chess_board, so comparing it with
// print_chessboard2 shows where the two disagree.
void print_chessboard(std::ostream& out) {
    for (int r = ranks - 1; r >= 0; --r) {
        for (int f = 0; f < files; ++f) {
            const square s = r * files + f;
            if (!holds(all_pieces_i, s)) {
                out << ". ";
                continue;
            }
            for (const board_cell& bc : grid_order) {
                if (holds(*bc.board, s)) out << bc.cell;
            }
        }
        out << '\n';
    }
}

void print_chessboard() { print_chessboard(std::cout); }

// pending counts a run of empty squares and is written before the next piece and at the end of
// each rank. Example: a rank holding only a pawn on c prints 2p5.
void print_fen(std::ostream& out) {
    int pending = 0;
    for (int r = ranks - 1; r >= 0; --r) {
        for (int f = 0; f < files; ++f) {
            const piece_code code = chess_board[r * files + f];
            if (code == empty) {
                ++pending;
            } else if (const char c = piece_letter(code); c != '\0') {
                if (pending != 0) out << pending;
                pending = 0;
                out << c;
            }
        }
        if (pending != 0) out << pending;
        pending = 0;
        // Ranks are separated by '/', and the line ends after rank 1.
        out << (r > 0 ? '/' : '\n');
    }
    out.flush();
}

void print_fen() { print_fen(std::cout); }

void print_chessboard2() { print_code_grid(std::cout, chess_board); }

void print_chessboard2(std::int32_t n) { print_code_grid(std::cout, tmp_chess.at(n)); }

void print_bitboard(std::uint64_t b) { print_grid(std::cout, b); }

void print_intboard(std::uint64_t b) { print_bitboard(b); }

void print_bitboard_45(std::uint64_t b) {
    int top = board_squares;
    for (int i = 1; i <= diamond_lines; ++i) {
        const int length = i <= widest_line ? i : 2 * widest_line - i;
        top -= length;
        for (int indent = 0; indent < widest_line - length; ++indent) std::cout << "  ";
        for (int k = top; k < top + length; ++k) std::cout << (holds(b, k) ? "X " : ". ") << "  ";
        std::cout << '\n';
    }
}

void print_intboard_45(std::uint64_t b) { print_bitboard_45(b); }

// Scans rank 8 down to rank 1 and stops at the first failing test. An occupied square must be in
// its own colour board and not the other's, in all_pieces_i, and in its own piece board only. An
// empty square must be in no colour, occupancy or piece board. The message names the failing test,
// or gives the code of the extra piece board.
void check_all(std::string_view label) {
    for (int r = ranks - 1; r >= 0; --r) {
        for (int f = 0; f < files; ++f) {
            const square s = r * files + f;
            const piece_code c = chess_board[s];
            if (c != empty) {
                const color own = piece_color(c);
                if (!holds(*all_color_boards[own], s)) big_error(label, "1");
                // The two colours are opposite signs, so -own selects the other side's board.
                if (holds(*all_color_boards[-own], s)) big_error(label, "2");
                if (!holds(all_pieces_i, s)) big_error(label, "3");
                // is_piece_code is tested first so that codes 4, 8 and 12, whose all_boards entry
                // is null, are reported rather than dereferenced.
                if (!is_piece_code(c) || !holds(*all_boards[c], s)) big_error(label, "4");
                for (int q = 1; q < piece_codes; ++q) {
                    if (q != c && is_piece_code(q) && holds(*all_boards[q], s)) {
                        big_error(label, std::string("First").append(image(q)));
                    }
                }
            } else {
                if (holds(white_pieces_i, s) || holds(black_pieces_i, s)) big_error(label, "6");
                if (holds(all_pieces_i, s)) big_error(label, "7");
                for (int q = 1; q < piece_codes; ++q) {
                    if (is_piece_code(q) && holds(*all_boards[q], s)) {
                        big_error(label, std::string("Second").append(image(q)));
                    }
                }
            }
        }
    }
}

}  // namespace bitboards
