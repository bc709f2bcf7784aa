// Static evaluation (white-positive centipawns from mobility, castling state,
// material and king safety) and static exchange evaluation of captures.
// Both read the global position of module `bitboards`; the exchange
// evaluation briefly changes the four occupancy boards and restores them.
#pragma once

#include <array>
#include <cstdint>

#include "board/bitboards.hpp"
#include "common/types.hpp"

namespace eval {

inline constexpr int board_files = 8;
inline constexpr int board_squares = bitboards::board_squares;

// King placement bonus by the white king's square, rank by rank from the first.
inline constexpr std::array<std::int32_t, board_squares> white_king_bonus = {
    15,  15,  0,   0,   0,   0,   15,  15,   // rank 1
    10,  10,  0,   -5,  -5,  0,   10,  10,   // rank 2
    -5,  -5,  -10, -20, -20, -10, -5,  -5,   // rank 3
    -20, -20, -20, -20, -20, -20, -20, -20,  // rank 4
    -20, -20, -20, -20, -20, -20, -20, -20,  // rank 5
    -20, -20, -20, -20, -20, -20, -20, -20,  // rank 6
    -20, -20, -20, -20, -20, -20, -20, -20,  // rank 7
    -20, -20, -20, -20, -20, -20, -20, -20,  // rank 8
};

namespace detail {
// The same table seen from the other side of the board (rank r <-> 7 - r).
constexpr std::array<std::int32_t, board_squares> mirrored(
    const std::array<std::int32_t, board_squares>& table) {
    constexpr int flip_ranks = 56;
    std::array<std::int32_t, board_squares> result{};
    for (int s = 0; s < board_squares; ++s) result[s] = table[s ^ flip_ranks];
    return result;
}
}  // namespace detail

// Black's king bonus, high when good for Black (the term is negated later).
inline constexpr std::array<std::int32_t, board_squares> black_king_bonus =
    detail::mirrored(white_king_bonus);

// Window of files examined around a king, by the king's file (0 = a).
inline constexpr std::array<std::int32_t, board_files> king_files_first = {0, 0, 0, 2, 2, 5, 5, 6};
inline constexpr std::array<std::int32_t, board_files> king_files_last = {1, 2, 2, 5, 5, 7, 7, 7};

// Built by start_up(): the squares of each file, and the shield squares in
// front of a king (white: king on ranks 1-3; black: king on ranks 7-8 only).
extern std::array<bitboard, board_files> file_mask_i;
extern std::array<bitboard, board_squares> white_king_defenders_i;
extern std::array<bitboard, board_squares> black_king_defenders_i;

// Module start-up: clears and fills the file and king-shield masks.
void start_up();

// White-positive static evaluation of the current position.
std::int32_t valeur(std::int32_t white_material, std::int32_t black_material,
                    castle_flags_t castle_flags);

// Total mobility of the pieces on `pieces`, taken as pieces of `code`
// (sliders and knights; pawns and kings add nothing).
std::int32_t piece_mobility(piece_code code, bitboard pieces);

// King-safety terms, both white-positive, each gated by the other side's
// material parameter.
std::int32_t white_king_safety(std::int32_t black_material);
std::int32_t black_king_safety(std::int32_t white_material);

// Static exchange evaluation for the side to move (-1 Black, anything else
// White): the best gain over every enemy piece it attacks, >= 0 for Black,
// <= 0 for White (minus the centipawns White wins).
std::int32_t see(color side);

// The steps of one exchange on a target square, exposed for testing.
namespace see_steps {

// Every piece but the target captures at most once, so one entry per square
// holds the initial 0 and every capture of any set-up position.
inline constexpr int gains_capacity = board_squares;

// The sets of one exchange: every attacker found so far (initial ones plus
// uncovered sliders), those that have captured, and those still available
// as of the side's last refresh.
struct exchange {
    square target;
    bitboard white_all, black_all;
    bitboard white_used, black_used;
    bitboard white_avail, black_avail;
};

// When available & pieces is not empty: takes its lowest square into
// `used` (toggling the bit), stores it in `found` and returns true.
bool test(bitboard available, bitboard& used, bitboard pieces, square& found);

// One capture of White / Black with its least valuable available piece:
// uncovers sliders behind it (changing the occupancy boards, which the
// caller saves and restores), refreshes that side's available set and
// returns the capture value (positive for White, negative for Black).
// Raises the explicit-check error "eval:298" (White) / "eval:239" (Black)
// when no piece of the side stands on an available square.
std::int32_t test_white(exchange& x);
std::int32_t test_black(exchange& x);

}  // namespace see_steps

}  // namespace eval
