// Types shared by every module of the engine: squares, bitboards, sides,
// piece codes and the small records that cross module boundaries.
#pragma once

#include <array>
#include <cstdint>

using square = std::int32_t;      // 0..63 = rank * 8 + file, a1 = 0, h8 = 63
using bitboard = std::uint64_t;   // bit s stands for square s
using color = std::int32_t;       // bitboards::white or bitboards::black
using piece_code = std::uint8_t;  // kind in bits 0-2, +8 for Black
using castle_flags_t = std::uint8_t;

namespace bitboards {

inline constexpr color white = 1;
inline constexpr color black = -1;

// Piece codes. Bit 2 marks a slider; among sliders bit 0 a diagonal and
// bit 1 an orthogonal mover. Codes 4, 8 and 12 are never used.
inline constexpr piece_code empty = 0;
inline constexpr piece_code pawn = 1;
inline constexpr piece_code knight = 2;
inline constexpr piece_code king = 3;
inline constexpr piece_code bishop = 5;
inline constexpr piece_code rook = 6;
inline constexpr piece_code queen = 7;
inline constexpr piece_code black_bit = 8;

// Material by piece code, white positive.
inline constexpr std::array<std::int32_t, 16> piece_value = {
    0, 100, 300, 10000, 0, 300, 500, 900,
    0, -100, -300, -10000, 0, -300, -500, -900};

}  // namespace bitboards

// Castling byte: rights in bits 0-3, "has castled" in bits 4-7.
namespace castling {
inline constexpr castle_flags_t white_king_side = 0x01;
inline constexpr castle_flags_t white_queen_side = 0x02;
inline constexpr castle_flags_t black_king_side = 0x04;
inline constexpr castle_flags_t black_queen_side = 0x08;
inline constexpr castle_flags_t rights_mask = 0x0F;
inline constexpr castle_flags_t white_castled_king = 0x10;
inline constexpr castle_flags_t white_castled_queen = 0x20;
inline constexpr castle_flags_t black_castled_king = 0x40;
inline constexpr castle_flags_t black_castled_queen = 0x80;
}  // namespace castling

inline constexpr square no_square = -1;

// A move between modules; the moving piece is read from the board,
// promotion is always to a queen, castling is the king's two-square move.
struct move_pair {
    square from = no_square;
    square to = no_square;
};

struct move_entry {
    std::int32_t from;
    std::int32_t to;
    std::int32_t score;
};

// A legal position has at most 218 moves, so 256 slots never overflow.
inline constexpr int move_list_capacity = 256;

struct move_list {
    std::int32_t count = 0;
    std::array<move_entry, move_list_capacity> entries;
};

// What a make reports.
struct move_result {
    piece_code captured = bitboards::empty;
    bool promoted = false;
    std::int32_t ep_square = no_square;
    bool legal = false;
    castle_flags_t castle_flags = 0;
};

// Scores: white-positive centipawns.
inline constexpr std::int32_t mate_score = 32766;     // a mated side scores -/+ this
inline constexpr std::int32_t infinite_score = 32767;  // the widest bound
