// The engine's one global position (board array, piece, colour, occupancy
// and rotated occupancy bitboards, position key, key history), the masks and
// precomputed attack tables, FEN set-up, the attack lookups and piece tests,
// and the diagnostic printers. Everything here is module data of `bitboards`,
// built once and changed in place by the makes of the move module.
#pragma once

#include <array>
#include <cstdint>
#include <iosfwd>
#include <string_view>

#include "board/bitscan.hpp"
#include "common/types.hpp"

namespace bitboards {

// ---------------------------------------------------------------- constants

// Coloured piece codes (the kind codes and `white`/`black` are in types.hpp).
inline constexpr piece_code white_pawn = pawn;
inline constexpr piece_code white_knight = knight;
inline constexpr piece_code white_king = king;
inline constexpr piece_code white_bishop = bishop;
inline constexpr piece_code white_rook = rook;
inline constexpr piece_code white_queen = queen;
inline constexpr piece_code black_pawn = black_bit + pawn;
inline constexpr piece_code black_knight = black_bit + knight;
inline constexpr piece_code black_king = black_bit + king;
inline constexpr piece_code black_bishop = black_bit + bishop;
inline constexpr piece_code black_rook = black_bit + rook;
inline constexpr piece_code black_queen = black_bit + queen;

inline constexpr int board_squares = 64;
inline constexpr int piece_codes = 16;
inline constexpr int line_occupancies = 256;  // one byte of a rank, file or diagonal
inline constexpr int key_history_size = 501;  // plies[0..500]
inline constexpr int diagonal_count = 15;

// The start position, as the driver sets it up.
inline constexpr std::string_view start_fen =
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// ---------------------------------------------------------------- position

extern std::array<piece_code, board_squares> chess_board;

extern bitboard white_pawns_i, white_knights_i, white_bishops_i;
extern bitboard white_rooks_i, white_queens_i, white_kings_i;
extern bitboard black_pawns_i, black_knights_i, black_bishops_i;
extern bitboard black_rooks_i, black_queens_i, black_kings_i;

extern bitboard white_pieces_i, black_pieces_i, all_pieces_i;
extern std::uint64_t all_pieces_90_i, all_pieces_45r_i, all_pieces_45l_i;

// Position key and the Zobrist key tables (filled by the hash module).
extern std::uint64_t z_i;
extern std::array<std::array<std::uint64_t, piece_codes>, board_squares> z_p;
extern std::uint64_t z_c;

// Game counters and key history shared by the driver and the search.
extern std::int32_t movenum;
extern std::int32_t first_ply;
extern std::array<std::uint64_t, key_history_size> plies;

// Piece bitboard by piece code (null for 0, 4, 8, 12): *all_boards[code].
inline constexpr std::array<bitboard*, piece_codes> all_boards = {
    nullptr,          &white_pawns_i,   &white_knights_i, &white_kings_i,
    nullptr,          &white_bishops_i, &white_rooks_i,   &white_queens_i,
    nullptr,          &black_pawns_i,   &black_knights_i, &black_kings_i,
    nullptr,          &black_bishops_i, &black_rooks_i,   &black_queens_i};

// Colour bitboard by colour -1..1 (0 is null): *all_color_boards[side].
inline constexpr std::array<bitboard*, 3> color_boards_by_index = {
    &black_pieces_i, nullptr, &white_pieces_i};
inline constexpr bitboard* const* all_color_boards = color_boards_by_index.data() + 1;

// Snapshot of the bitboards and the key (chess_board is copied by the caller).
struct saved_state {
    std::uint64_t white_rooks, black_rooks;
    std::uint64_t white_knights, black_knights;
    std::uint64_t white_bishops, black_bishops;
    std::uint64_t white_queens, black_queens;
    std::uint64_t white_kings, black_kings;
    std::uint64_t white_pawns, black_pawns;
    std::uint64_t white_pieces, black_pieces;
    std::uint64_t key;
    std::uint64_t all_45r, all_45l, all_90;
    std::uint64_t all_pieces;
};

// What a FEN set-up yields.
struct board_setup {
    color side;
    castle_flags_t castle_flags;
    std::int32_t ep_square;
    std::int32_t white_material;
    std::int32_t black_material;
};

// What the FEN reader yields.
struct fen_fields {
    color side;
    castle_flags_t castle_flags;
    std::int32_t ep_square;
};

// Module start-up: clears the key history.
void start_up();

// Replaces the whole position from a FEN; castle_flags receives the FEN's
// castling bits (its incoming value is ignored). A side field other than
// "w" or "b" raises the explicit-check error "bitboards:203".
board_setup init_boards(std::string_view fen, castle_flags_t& castle_flags);

// FEN reader: ORs pieces into the piece bitboards and stores codes into
// chess_board (the caller clears them first).
fen_fields init_pieces(std::string_view fen);
// Places the standard initial position into chess_board and the piece boards.
void init_pieces();
// The square n (1..8) steps further in FEN order (a8..h8, a7..h7, ...).
std::int32_t inc_ind(std::int32_t ind, std::int32_t n);
// Clears the twelve piece bitboards and chess_board.
void zero_pieces();

void save_state(saved_state& out);
void restore_state(const saved_state& in);

// ---------------------------------------------------------------- rotated layouts and tables

// Numbering tables of the two diagonal layouts (built by init_rotated_boards).
extern std::array<std::int32_t, board_squares> to_45r, from_45r, length_45r, pos_45r, start_45r;
extern std::array<std::int32_t, board_squares> to_45l, from_45l, length_45l, pos_45l, start_45l;
extern std::array<std::int32_t, board_squares> start_45r_rev, start_45l_rev;
extern std::array<std::uint64_t, board_squares> mask_45r_rev, mask_45l_rev;

// Single-bit masks in the four layouts.
extern std::array<std::uint64_t, board_squares> set_mask_i, set_mask_90_i, set_mask_45r_i,
    set_mask_45l_i;

// Leaper and pawn tables.
extern std::array<bitboard, board_squares> knight_attacks_i;
extern std::array<std::int32_t, board_squares> knight_mobility;
extern std::array<bitboard, board_squares> king_attacks_i;
extern std::array<bitboard, board_squares> white_pawn_attacks_i, black_pawn_attacks_i;
extern std::array<bitboard, board_squares> white_pawn_moves1_i, black_pawn_moves1_i;
extern std::array<bitboard, board_squares> white_pawn_moves2_i, black_pawn_moves2_i;

// Slider tables [square][line occupancy]; results in the normal layout.
using line_attack_table = std::array<std::array<bitboard, line_occupancies>, board_squares>;
using line_mobility_table = std::array<std::array<std::int32_t, line_occupancies>, board_squares>;
extern line_attack_table rank_attacks_i, rank_attacks_90_i, rank_attacks_45r_i, rank_attacks_45l_i;
extern line_mobility_table rank_mobility, rank_mobility_90, rank_mobility_45r, rank_mobility_45l;

// Rebuilds the diagonal numbering tables and the three rotated occupancy
// boards from all_pieces_i.
void init_rotated_boards();
// Builds the four single-bit mask tables.
void init_masks();
// Builds the leaper, pawn and slider tables (needs init_rotated_boards).
void init_attacks();
// Builds the four slider attack tables and their mobility counts.
void init_rank_attacks();

inline constexpr bool is_in_bounds(std::int32_t rank, std::int32_t file) {
    return rank >= 0 && rank <= 7 && file >= 0 && file <= 7;
}

// ---------------------------------------------------------------- lookups

inline constexpr std::uint64_t line_byte = 0xFF;

// Occupancy index of the rank, file, 45r and 45l diagonal through s.
inline std::int32_t find_rank(square s) {
    return static_cast<std::int32_t>((all_pieces_i >> ((s / 8) * 8)) & line_byte);
}
inline std::int32_t find_rank_90(square s) {
    return static_cast<std::int32_t>((all_pieces_90_i >> ((s % 8) * 8)) & line_byte);
}
inline std::int32_t find_rank_45r(square s) {
    return static_cast<std::int32_t>((all_pieces_45r_i & mask_45r_rev[s]) >> start_45r_rev[s]);
}
inline std::int32_t find_rank_45l(square s) {
    return static_cast<std::int32_t>((all_pieces_45l_i & mask_45l_rev[s]) >> start_45l_rev[s]);
}

// Slider attack sets of s on the current occupancy, first blocker included.
inline bitboard ortho_attacks(square s) {
    return rank_attacks_i[s][find_rank(s)] | rank_attacks_90_i[s][find_rank_90(s)];
}
inline bitboard diag_attacks(square s) {
    return rank_attacks_45l_i[s][find_rank_45l(s)] | rank_attacks_45r_i[s][find_rank_45r(s)];
}

// Piece tests.
inline constexpr piece_code slider_bit = 0x04;
inline constexpr piece_code diagonal_bit = 0x01;
inline constexpr piece_code orthogonal_bit = 0x02;

inline constexpr color piece_color(piece_code code) {
    return (code & black_bit) != 0 ? black : white;
}
inline constexpr bool sliding_mover(piece_code code) { return (code & slider_bit) != 0; }
inline constexpr bool bishop_mover(piece_code code) { return (code & diagonal_bit) != 0; }
inline constexpr bool rook_mover(piece_code code) { return (code & orthogonal_bit) != 0; }

// Attackers of a square, by colour.
struct attack_pair {
    bitboard by_white;
    bitboard by_black;
};

inline bitboard white_attacks_to(square s) {
    return (black_pawn_attacks_i[s] & white_pawns_i) | (king_attacks_i[s] & white_kings_i) |
           (knight_attacks_i[s] & white_knights_i) |
           (ortho_attacks(s) & (white_rooks_i | white_queens_i)) |
           (diag_attacks(s) & (white_bishops_i | white_queens_i));
}

inline bitboard black_attacks_to(square s) {
    return (white_pawn_attacks_i[s] & black_pawns_i) | (king_attacks_i[s] & black_kings_i) |
           (knight_attacks_i[s] & black_knights_i) |
           (ortho_attacks(s) & (black_rooks_i | black_queens_i)) |
           (diag_attacks(s) & (black_bishops_i | black_queens_i));
}

inline attack_pair all_attacks_to(square s) {
    const bitboard ortho = ortho_attacks(s);
    const bitboard diag = diag_attacks(s);
    return {(black_pawn_attacks_i[s] & white_pawns_i) | (king_attacks_i[s] & white_kings_i) |
                (knight_attacks_i[s] & white_knights_i) | (ortho & (white_rooks_i | white_queens_i)) |
                (diag & (white_bishops_i | white_queens_i)),
            (white_pawn_attacks_i[s] & black_pawns_i) | (king_attacks_i[s] & black_kings_i) |
                (knight_attacks_i[s] & black_knights_i) | (ortho & (black_rooks_i | black_queens_i)) |
                (diag & (black_bishops_i | black_queens_i))};
}

inline attack_pair all_ortho_attacks_to(square s) {
    const bitboard ortho = ortho_attacks(s);
    return {ortho & (white_rooks_i | white_queens_i), ortho & (black_rooks_i | black_queens_i)};
}

inline attack_pair all_diag_attacks_to(square s) {
    const bitboard diag = diag_attacks(s);
    return {diag & (white_bishops_i | white_queens_i), diag & (black_bishops_i | black_queens_i)};
}

// ---------------------------------------------------------------- printing and check

// FEN letter of a piece code, '\0' for empty and the unused codes. The view
// is given its length: a literal that begins with '\0' would make it empty.
constexpr char piece_letter(piece_code code) {
    constexpr std::string_view letters("\0PNK\0BRQ\0pnk\0brq", piece_codes);
    return code < piece_codes ? letters[code] : '\0';
}

// Board grid from the piece bitboards.
void print_chessboard(std::ostream& out);
void print_chessboard();
// FEN placement field from chess_board, a line end, then a flush.
void print_fen(std::ostream& out);
void print_fen();
// Board grid from chess_board; the second form prints board n of tmp_chess.
void print_chessboard2();
void print_chessboard2(std::int32_t n);
extern std::array<std::array<piece_code, board_squares>, board_squares> tmp_chess;
// One bitboard as an 8 x 8 grid.
void print_bitboard(std::uint64_t b);
void print_intboard(std::uint64_t b);
// A diagonal-layout board as a diamond of 15 lines.
void print_bitboard_45(std::uint64_t b);
void print_intboard_45(std::uint64_t b);

// Checks chess_board against the colour, occupancy and piece bitboards; at
// the first contradiction prints a report to standard output and raises the
// explicit-check error "bitboards:720".
void check_all(std::string_view label);

}  // namespace bitboards
