// Static evaluation: mobility of sliders and knights from the precomputed
// mobility tables, castling state, material and the safety of each king,
// with the file and king-shield masks built at start-up.
#include <cstdint>

#include "board/bitboards.hpp"
#include "board/bitscan.hpp"
#include "eval/eval.hpp"

namespace eval {

// Index is the file (0 = a); start_up puts each file's eight squares here, and count_king_files
// reads them to test the files around a king for pawns and heavy pieces.
std::array<bitboard, board_files> file_mask_i{};
// Stays zero for a king above rank 3, so such a king counts no shield defenders.
std::array<bitboard, board_squares> white_king_defenders_i{};
std::array<bitboard, board_squares> black_king_defenders_i{};

namespace {

constexpr int rank_size = 8;
constexpr int last_file = 7;
constexpr int last_rank = 7;
constexpr int white_shield_last_rank = 2;   // a white king on ranks 1-3 has a shield
constexpr int black_shield_first_rank = 6;  // a black king on ranks 7-8 has one

// Mobility weights.
constexpr std::int32_t minor_and_rook_weight = 2;
constexpr std::int32_t queen_divisor = 2;

// Castling terms, from White's point of view.
constexpr std::int32_t castled_king_side_bonus = 30;
constexpr std::int32_t castled_queen_side_bonus = 20;
constexpr std::int32_t lost_castling_penalty = 25;

// King-safety terms.
constexpr std::int32_t gate_material_unit = 100;
constexpr std::int32_t gate_margin = 10;
constexpr std::int32_t file_weight = 16;
constexpr std::int32_t shield_weight = 8;
constexpr std::int32_t heavy_weight = 16;
constexpr std::int32_t home_rank_shield_factor = 2;

// Callers pass only 0-63, so the shift stays within the 64 bits.
constexpr bitboard bit(int s) { return bitboard{1} << s; }

// What the files around a king look like: own = files without a pawn of the
// king's side, half = without an enemy pawn, open = without any pawn, heavy =
// enemy rooks and queens on half-open files, counted twice on open ones.
struct file_counts {
    std::int32_t own = 0;
    std::int32_t half = 0;
    std::int32_t open = 0;
    std::int32_t heavy = 0;
};

// Example: a king on g1 (square 6) has file 6, so files 5 to 7 are examined; a file with neither
// pawn adds 1 each to own, half and open, and its enemy rooks and queens twice to heavy.
file_counts count_king_files(square king, bitboard own_pawns, bitboard enemy_pawns,
                             bitboard enemy_heavies) {
    file_counts counts;
    const int file = king % rank_size;
    for (int f = king_files_first[file]; f <= king_files_last[file]; ++f) {
        const bitboard mask = file_mask_i[f];
        const bool no_own_pawn = (own_pawns & mask) == 0;
        const bool no_enemy_pawn = (enemy_pawns & mask) == 0;
        const std::int32_t heavies = bitscan::count_bits(enemy_heavies & mask);
        if (no_own_pawn) counts.own += 1;
        if (no_enemy_pawn) {
            counts.half += 1;
            counts.heavy += heavies;
        }
        if (no_own_pawn && no_enemy_pawn) {
            counts.open += 1;
            counts.heavy += heavies;
        }
    }
    return counts;
}

// The king-safety formula common to both sides, from the king's own view.
std::int32_t safety_term(std::int32_t bonus, const file_counts& c, std::int32_t defenders) {
    // Each open file costs 16 × (1 + 1 + 2) = 64, because it also counts in own and half; each
    // shield pawn adds 8 and each counted heavy piece takes 16.
    return bonus - file_weight * (c.own + c.half + 2 * c.open) + shield_weight * defenders -
           heavy_weight * c.heavy;
}

}  // namespace

void start_up() {
    file_mask_i.fill(0);
    white_king_defenders_i.fill(0);
    black_king_defenders_i.fill(0);
    // s % 8 is the file, so squares 0, 8, …, 56 all land in file_mask_i[0].
    for (int s = 0; s < board_squares; ++s) file_mask_i[s % rank_size] |= bit(s);
    for (int s = 0; s < board_squares; ++s) {
        const int rank = s / rank_size;
        const int file = s % rank_size;
        if (rank <= white_shield_last_rank) {
            // The square straight ahead and its two diagonal neighbours; the file tests keep a
            // king on the a- or h-file from wrapping onto the far edge. Ranks 1-3 (and 7-8 below)
            // keep every shield square on the board.
            bitboard shield = bit(s + rank_size);
            if (file != last_file) shield |= bit(s + rank_size + 1);
            if (file != 0) shield |= bit(s + rank_size - 1);
            white_king_defenders_i[s] = shield;
        }
        if (rank >= black_shield_first_rank) {
            bitboard shield = bit(s - rank_size);
            if (file != last_file) shield |= bit(s - rank_size + 1);
            if (file != 0) shield |= bit(s - rank_size - 1);
            black_king_defenders_i[s] = shield;
        }
    }
}

// Pops the lowest set square each pass until pieces is empty. A code that is both a rook and a
// bishop mover adds all four line tables, indexed by the occupancy the find_rank functions return.
std::int32_t piece_mobility(piece_code code, bitboard pieces) {
    using namespace bitboards;
    std::int32_t total = 0;
    const bool slider = sliding_mover(code);
    const bool is_knight = code == white_knight || code == black_knight;
    while (pieces != 0) {
        const square s = bitscan::first_one(pieces);
        pieces &= pieces - 1;
        if (slider) {
            if (rook_mover(code)) {
                total += rank_mobility[s][find_rank(s)] + rank_mobility_90[s][find_rank_90(s)];
            }
            if (bishop_mover(code)) {
                total += rank_mobility_45r[s][find_rank_45r(s)] +
                         rank_mobility_45l[s][find_rank_45l(s)];
            }
        } else if (is_knight) {
            total += knight_mobility[s];
        }
    }
    return total;
}

std::int32_t white_king_safety(std::int32_t black_material) {
    using namespace bitboards;
    // Safety counts only while the gate is positive. Example: black_material −2000 with 8 black
    // pawns gives 20 − 8 − 10 = 2, so the term is used; at −1800 the gate is 0 and the term is 0.
    const std::int32_t gate =
        -(black_material / gate_material_unit) - bitscan::count_bits(black_pawns_i) - gate_margin;
    if (gate <= 0) return 0;
    // The lowest set square of the king board is taken as the king's square.
    const square king = bitscan::first_one(white_kings_i);
    std::int32_t defenders = bitscan::count_bits(white_pawns_i & white_king_defenders_i[king]);
    // Shield pawns of a king still on its first rank count double.
    if (king / rank_size == 0) defenders *= home_rank_shield_factor;
    const file_counts counts =
        count_king_files(king, white_pawns_i, black_pawns_i, black_rooks_i | black_queens_i);
    return safety_term(white_king_bonus[king], counts, defenders);
}

std::int32_t black_king_safety(std::int32_t white_material) {
    using namespace bitboards;
    // Mirrors the white gate without the negation. Example: white_material 2000 with 8 white pawns
    // gives 2.
    const std::int32_t gate =
        white_material / gate_material_unit - bitscan::count_bits(white_pawns_i) - gate_margin;
    if (gate <= 0) return 0;
    const square king = bitscan::first_one(black_kings_i);
    std::int32_t defenders = bitscan::count_bits(black_pawns_i & black_king_defenders_i[king]);
    if (king / rank_size == last_rank) defenders *= home_rank_shield_factor;
    const file_counts counts =
        count_king_files(king, black_pawns_i, white_pawns_i, white_rooks_i | white_queens_i);
    // safety_term works from the king's own view and black_king_bonus is already mirrored, so the
    // result is negated to keep the score white-positive.
    return -safety_term(black_king_bonus[king], counts, defenders);
}

namespace {

std::int32_t mobility_term() {
    using namespace bitboards;
    std::int32_t m = 0;
    m += minor_and_rook_weight * piece_mobility(white_bishop, white_bishops_i);
    m += minor_and_rook_weight * piece_mobility(white_rook, white_rooks_i);
    // Integer division truncates: a queen mobility of 27 adds 13.
    m += piece_mobility(white_queen, white_queens_i) / queen_divisor;
    m += minor_and_rook_weight * piece_mobility(white_knight, white_knights_i);
    // Black's bishops weigh 1, not 2: one of the evaluation's own asymmetries.
    m -= piece_mobility(black_bishop, black_bishops_i);
    m -= minor_and_rook_weight * piece_mobility(black_rook, black_rooks_i);
    m -= piece_mobility(black_queen, black_queens_i) / queen_divisor;
    m -= minor_and_rook_weight * piece_mobility(black_knight, black_knights_i);
    return m;
}

std::int32_t castling_term(castle_flags_t flags) {
    using namespace castling;
    std::int32_t c = 0;
    // The chain gives one castling term per side: a castled king side wins over a castled queen
    // side, and the 25 penalty applies only when neither castled bit is set and both rights are
    // gone. Example: White castled queen side while Black lost both rights unplayed gives 20 + 25
    // = 45.
    if ((flags & white_castled_king) != 0) {
        c += castled_king_side_bonus;
    } else if ((flags & white_castled_queen) != 0) {
        c += castled_queen_side_bonus;
    } else if ((flags & (white_king_side | white_queen_side)) == 0) {
        c -= lost_castling_penalty;
    }
    if ((flags & black_castled_king) != 0) {
        c -= castled_king_side_bonus;
    } else if ((flags & black_castled_queen) != 0) {
        c -= castled_queen_side_bonus;
    } else if ((flags & (black_king_side | black_queen_side)) == 0) {
        c += lost_castling_penalty;
    }
    return c;
}

}  // namespace

std::int32_t valeur(std::int32_t white_material, std::int32_t black_material,
                    castle_flags_t castle_flags) {
    // Both material parameters are added as given, and each king-safety term is gated by the other
    // side's material.
    return castling_term(castle_flags) + mobility_term() + white_material + black_material +
           white_king_safety(black_material) + black_king_safety(white_material);
}

}  // namespace eval
