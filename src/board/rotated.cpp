// Rotated occupancy layouts (files and both diagonal directions stored as
// consecutive bits), single-bit masks, and the precomputed leaper, pawn and
// slider attack tables with their mobility counts.
#include <algorithm>

#include "board/bitboards.hpp"

namespace bitboards {

// The to_ tables map a square to its layout bit k, and from_ maps k back to the square. length_,
// pos_ and start_ are indexed by k and give the diagonal's length, the square's place on it and
// the diagonal's first bit. The _rev tables give start and mask by square, for find_rank_45r and
// find_rank_45l.
std::array<std::int32_t, board_squares> to_45r{}, from_45r{}, length_45r{}, pos_45r{}, start_45r{};
std::array<std::int32_t, board_squares> to_45l{}, from_45l{}, length_45l{}, pos_45l{}, start_45l{};
std::array<std::int32_t, board_squares> start_45r_rev{}, start_45l_rev{};
std::array<std::uint64_t, board_squares> mask_45r_rev{}, mask_45l_rev{};

std::array<std::uint64_t, board_squares> set_mask_i{}, set_mask_90_i{}, set_mask_45r_i{},
    set_mask_45l_i{};

std::array<bitboard, board_squares> knight_attacks_i{};
std::array<std::int32_t, board_squares> knight_mobility{};
std::array<bitboard, board_squares> king_attacks_i{};
std::array<bitboard, board_squares> white_pawn_attacks_i{}, black_pawn_attacks_i{};
std::array<bitboard, board_squares> white_pawn_moves1_i{}, black_pawn_moves1_i{};
std::array<bitboard, board_squares> white_pawn_moves2_i{}, black_pawn_moves2_i{};

line_attack_table rank_attacks_i{}, rank_attacks_90_i{}, rank_attacks_45r_i{}, rank_attacks_45l_i{};
line_mobility_table rank_mobility{}, rank_mobility_90{}, rank_mobility_45r{}, rank_mobility_45l{};

namespace {

constexpr int line_length = 8;
constexpr int last_index = 7;  // last rank, file or place of a line
constexpr int main_diagonal = 7;

struct offset {
    int rank;
    int file;
};

constexpr std::array<offset, 8> knight_offsets = {
    {{1, 2}, {2, 1}, {-1, 2}, {-2, 1}, {1, -2}, {2, -1}, {-1, -2}, {-2, -1}}};
constexpr std::array<offset, 8> king_offsets = {
    {{1, 1}, {1, 0}, {1, -1}, {0, 1}, {0, -1}, {-1, 1}, {-1, 0}, {-1, -1}}};
constexpr std::array<offset, 2> white_pawn_offsets = {{{1, 1}, {1, -1}}};
constexpr std::array<offset, 2> black_pawn_offsets = {{{-1, 1}, {-1, -1}}};

constexpr std::uint64_t bit(int n) { return std::uint64_t{1} << n; }
constexpr std::uint64_t low_bits(int n) { return bit(n) - 1; }  // n in 1..8

// File f fills byte f of the 90 layout, with rank 8 at place 0. Examples: a8 is bit 0, a1 is bit 7
// and h1 is bit 63.
constexpr int bit_90(int rank, int file) { return file * line_length + (last_index - rank); }

// Squares of diagonal d, place j, in the two diagonal layouts.
constexpr square square_45r(int d, int j) { return 9 * j - d + main_diagonal; }
// Diagonal d of the 45l layout runs down and to the right, at rank d - j and file j: d = 0 is a1,
// d = 7 is a8 to h1, and d = 14 is h8.
constexpr square square_45l(int d, int j) { return line_length * (d - j) + j; }
// j runs from diagonal_first to diagonal_last, so diagonal d holds min(d, 14 - d) + 1 squares.
constexpr int diagonal_first(int d) { return std::max(d - main_diagonal, 0); }
constexpr int diagonal_last(int d) { return std::min(d, last_index); }

// Targets off the board are skipped, so mobility counts only squares on it. Example: a knight on
// a1 reaches b3 and c2, which gives mobility 2.
template <std::size_t N>
void build_leaper(std::array<bitboard, board_squares>& table, const std::array<offset, N>& offsets,
                  std::array<std::int32_t, board_squares>* mobility) {
    table.fill(0);
    if (mobility != nullptr) mobility->fill(0);
    for (square s = 0; s < board_squares; ++s) {
        const int r = s / line_length, f = s % line_length;
        for (const offset& o : offsets) {
            if (!is_in_bounds(r + o.rank, f + o.file)) continue;
            table[s] |= bit((r + o.rank) * line_length + f + o.file);
            if (mobility != nullptr) ++(*mobility)[s];
        }
    }
}

// Diagonal attack tables from the rank table of the first rank: the line
// attack from the square's place, cut to the diagonal's length.
void build_diagonal_table(line_attack_table& attacks, line_mobility_table& mobility,
                          const std::array<std::int32_t, board_squares>& to,
                          const std::array<std::int32_t, board_squares>& from,
                          const std::array<std::int32_t, board_squares>& length,
                          const std::array<std::int32_t, board_squares>& pos,
                          const std::array<std::int32_t, board_squares>& start) {
    // For each square, e is its layout bit and n is its diagonal's length. Only the 2^n
    // occupancies such a diagonal can yield are filled; entries at or above 2^n are left
    // unchanged.
    for (square s = 0; s < board_squares; ++s) {
        const int e = to[s];
        const int n = length[e];
        for (int o = 0; o < static_cast<int>(bit(n)); ++o) {
            attacks[s][o] = 0;
            mobility[s][o] = 0;
            // The diagonal is treated as a first rank: this is the rank attack from file pos[e]
            // with the same occupancy, cut to n bits so the walk ends at the diagonal's end.
            // Example: with length 3, place 1 and an empty occupancy, it gives bits 0 and 2, which
            // from[start[e] + m] maps back to the two neighbouring squares.
            const bitboard att = rank_attacks_i[pos[e]][o] & low_bits(n);
            for (int m = 0; m < n; ++m) {
                if ((att & bit(m)) == 0) continue;
                attacks[s][o] |= bit(from[start[e] + m]);
                ++mobility[s][o];
            }
        }
    }
}

}  // namespace

// k numbers the squares diagonal by diagonal, so each diagonal fills consecutive bits: d = 0 is
// bit 0, d = 1 is bits 1 and 2, and d = 2 is bits 3 to 5. Both layouts share k, length and start,
// because diagonal d has the same length in each.
void init_rotated_boards() {
    all_pieces_90_i = 0;
    for (int r = 0; r < line_length; ++r) {
        for (int f = 0; f < line_length; ++f) {
            if ((all_pieces_i & bit(r * line_length + f)) != 0) all_pieces_90_i |= bit(bit_90(r, f));
        }
    }

    all_pieces_45r_i = 0;
    all_pieces_45l_i = 0;
    int k = 0;
    for (int d = 0; d < diagonal_count; ++d) {
        const int lo = diagonal_first(d), hi = diagonal_last(d);
        for (int j = lo; j <= hi; ++j, ++k) {
            const square s = square_45r(d, j), t = square_45l(d, j);
            const int len = hi - lo + 1, place = j - lo, start = k - place;
            // Example: a square on diagonal 2 has start 3 and length 3, so its mask is 0x38;
            // find_rank_45r masks with it and shifts by start to get a 3-bit occupancy.
            const std::uint64_t mask = low_bits(len) << start;

            to_45r[s] = k;
            from_45r[k] = s;
            length_45r[k] = len;
            pos_45r[k] = place;
            start_45r[k] = start;
            start_45r_rev[s] = start;
            mask_45r_rev[s] = mask;
            if ((all_pieces_i & bit(s)) != 0) all_pieces_45r_i |= bit(k);

            to_45l[t] = k;
            from_45l[k] = t;
            length_45l[k] = len;
            pos_45l[k] = place;
            start_45l[k] = start;
            start_45l_rev[t] = start;
            mask_45l_rev[t] = mask;
            if ((all_pieces_i & bit(t)) != 0) all_pieces_45l_i |= bit(k);
        }
    }
}

// The diagonals must be numbered in the same order as in init_rotated_boards, or the masks and the
// occupancy boards would disagree on the bits.
void init_masks() {
    for (square s = 0; s < board_squares; ++s) {
        set_mask_i[s] = bit(s);
        set_mask_90_i[s] = bit(bit_90(s / line_length, s % line_length));
    }
    int k = 0;
    for (int d = 0; d < diagonal_count; ++d) {
        for (int j = diagonal_first(d); j <= diagonal_last(d); ++j, ++k) {
            set_mask_45r_i[square_45r(d, j)] = bit(k);
            set_mask_45l_i[square_45l(d, j)] = bit(k);
        }
    }
}

// The pawn move tables hold targets only; whether a target is empty is not tested here.
void init_attacks() {
    build_leaper(knight_attacks_i, knight_offsets, &knight_mobility);
    build_leaper(king_attacks_i, king_offsets, nullptr);
    build_leaper(white_pawn_attacks_i, white_pawn_offsets, nullptr);
    build_leaper(black_pawn_attacks_i, black_pawn_offsets, nullptr);

    constexpr square second_rank = 8, fourth_rank = 24, fifth_rank = 32, seventh_rank = 48,
                     eighth_rank = 56;
    white_pawn_moves1_i.fill(0);
    black_pawn_moves1_i.fill(0);
    // Single steps exist from ranks 2 to 7 for both colours; a square on rank 1 or rank 8 has
    // none.
    for (square s = second_rank; s < eighth_rank; ++s) {
        white_pawn_moves1_i[s] = bit(s + line_length);
        black_pawn_moves1_i[s] = bit(s - line_length);
    }
    white_pawn_moves2_i.fill(0);
    black_pawn_moves2_i.fill(0);
    // Double steps exist only from the start rank: white goes from rank 2 to rank 4, and black
    // from rank 7 to rank 5.
    for (int f = 0; f < line_length; ++f) {
        white_pawn_moves2_i[second_rank + f] = bit(fourth_rank + f);
        black_pawn_moves2_i[seventh_rank + f] = bit(fifth_rank + f);
    }

    // The diagonal tables built here read the numbering tables from init_rotated_boards, so that
    // function must run before this one.
    init_rank_attacks();
}

void init_rank_attacks() {
    // Ranks: walk left then right from the file, stopping at the first blocker.
    for (square s = 0; s < board_squares; ++s) {
        const int r = s / line_length, f = s % line_length;
        // The bit of the square's own file in o is ignored, and the blocker's square is included.
        // Example: file d (3) with bits 1 and 6 set gives c, b, e, f and g, which is mobility 5.
        for (int o = 0; o < line_occupancies; ++o) {
            std::uint64_t a = 0;
            int c = 0;
            for (int p = f - 1; p >= 0; --p) {
                a |= bit(p);
                ++c;
                if ((o & bit(p)) != 0) break;
            }
            for (int p = f + 1; p <= last_index; ++p) {
                a |= bit(p);
                ++c;
                if ((o & bit(p)) != 0) break;
            }
            // The walk is made on the first rank; shifting by 8 * r moves it to the square's rank.
            rank_attacks_i[s][o] = a << (line_length * r);
            rank_mobility[s][o] = c;
        }
    }

    // Files: the file byte holds the eighth rank in place 0, so the square
    // sits at place 7 - r and place m stands for rank 7 - m.
    for (square s = 0; s < board_squares; ++s) {
        const int r = s / line_length, f = s % line_length;
        for (int o = 0; o < line_occupancies; ++o) {
            // This reuses the rank entry of square 7 - r, whose place on the first rank equals the
            // square's place in its file byte. Example: a1 (r = 0) uses h1's entry, and bit m
            // becomes rank 7 - m of file f.
            const bitboard line = rank_attacks_i[last_index - r][o];
            bitboard a = 0;
            for (int m = 0; m < line_length; ++m) {
                if ((line & bit(m)) != 0) a |= bit(f + line_length * (last_index - m));
            }
            rank_attacks_90_i[s][o] = a;
            rank_mobility_90[s][o] = bitscan::count_bits(a);
        }
    }

    // These calls must follow the two loops above, since the diagonal tables read rank_attacks_i.
    build_diagonal_table(rank_attacks_45r_i, rank_mobility_45r, to_45r, from_45r, length_45r,
                         pos_45r, start_45r);
    build_diagonal_table(rank_attacks_45l_i, rank_mobility_45l, to_45l, from_45l, length_45l,
                         pos_45l, start_45l);
}

}  // namespace bitboards
