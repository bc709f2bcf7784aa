// Static exchange evaluation: for every enemy piece the side to move attacks,
// plays out the captures on its square with the least valuable attacker of
// each side in turn, uncovering sliders behind the capturers by taking them
// off the occupancy boards, and backs the gains up by minimax.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>

#include "board/bitboards.hpp"
#include "board/bitscan.hpp"
#include "common/errors.hpp"
#include "eval/eval.hpp"

namespace eval {

namespace {

using namespace bitboards;

constexpr std::int32_t pawn_capture = 100;
constexpr std::int32_t knight_capture = 300;
constexpr std::int32_t bishop_capture = 300;
constexpr std::int32_t rook_capture = 500;
constexpr std::int32_t queen_capture = 900;
constexpr std::int32_t king_capture = 10000;

// Captures that end the exchange unrecorded while the other side can still
// recapture: Black to move stops at a king capture, White at anything above
// a rook (queen or king). The rule of the side to move applies to both colours.
constexpr std::int32_t white_to_move_max_capture = 500;

// The four occupancy boards, saved on construction and put back on exit.
class occupancy_guard {
public:
    occupancy_guard()
        : all_(all_pieces_i), all_90_(all_pieces_90_i), all_45l_(all_pieces_45l_i),
          all_45r_(all_pieces_45r_i) {}
    ~occupancy_guard() {
        all_pieces_i = all_;
        all_pieces_90_i = all_90_;
        all_pieces_45l_i = all_45l_;
        all_pieces_45r_i = all_45r_;
    }
    occupancy_guard(const occupancy_guard&) = delete;
    occupancy_guard& operator=(const occupancy_guard&) = delete;

private:
    bitboard all_, all_90_, all_45l_, all_45r_;
};

// Takes a capturing slider off the diagonal boards and adds the bishops and
// queens that now see the target along its diagonals.
void uncover_diagonals(see_steps::exchange& x, square from) {
    all_pieces_45l_i &= ~set_mask_45l_i[from];
    all_pieces_45r_i &= ~set_mask_45r_i[from];
    const bitboard diag = diag_attacks(x.target);
    x.white_all |= diag & (white_bishops_i | white_queens_i);
    x.black_all |= diag & (black_bishops_i | black_queens_i);
}

// Takes a capturing slider off the rank and file boards and adds the rooks
// and queens that now see the target along its rank and file.
void uncover_lines(see_steps::exchange& x, square from) {
    all_pieces_i &= ~set_mask_i[from];
    all_pieces_90_i &= ~set_mask_90_i[from];
    const bitboard ortho = ortho_attacks(x.target);
    x.white_all |= ortho & (white_rooks_i | white_queens_i);
    x.black_all |= ortho & (black_rooks_i | black_queens_i);
}

// The piece boards of one side, least valuable kind first.
struct side_boards {
    const bitboard& pawns;
    const bitboard& knights;
    const bitboard& bishops;
    const bitboard& rooks;
    const bitboard& queens;
    const bitboard& kings;
};

constexpr side_boards white_boards{white_pawns_i, white_knights_i, white_bishops_i,
                                   white_rooks_i, white_queens_i,  white_kings_i};
constexpr side_boards black_boards{black_pawns_i, black_knights_i, black_bishops_i,
                                   black_rooks_i, black_queens_i,  black_kings_i};

// One capture of a side whose sets are own_all / own_used / own_avail;
// returns the absolute capture value.
std::int32_t capture_step(see_steps::exchange& x, const side_boards& boards, bitboard& own_all,
                          bitboard& own_used, bitboard& own_avail, const char* missing_error) {
    using see_steps::test;
    square from = 0;
    std::int32_t value = 0;
    if (test(own_avail, own_used, boards.pawns, from)) {
        value = pawn_capture;
    } else if (test(own_avail, own_used, boards.knights, from)) {
        value = knight_capture;
    } else if (test(own_avail, own_used, boards.bishops, from)) {
        value = bishop_capture;
        uncover_diagonals(x, from);
    } else if (test(own_avail, own_used, boards.rooks, from)) {
        value = rook_capture;
        uncover_lines(x, from);
    } else if (test(own_avail, own_used, boards.queens, from)) {
        value = queen_capture;
        uncover_diagonals(x, from);
        uncover_lines(x, from);
    } else if (test(own_avail, own_used, boards.kings, from)) {
        value = king_capture;
    } else {
        errors::raise_explicit(missing_error);
    }
    own_avail = own_all ^ own_used;
    return value;
}

// Minimax back-up of the gains list; even entries are the decisions of the
// side to move (capture or stop).
std::int32_t back_up(const std::array<std::int32_t, see_steps::gains_capacity>& gains, int count,
                     bool black_moves) {
    std::int32_t v = gains[count - 1];
    for (int i = count - 2; i >= 0; --i) {
        const bool mover_decides = i % 2 == 0;
        if (mover_decides == black_moves) {
            v = std::max(v, gains[i]);
        } else {
            v = std::min(v, gains[i]);
        }
    }
    return v;
}

// Plays out the exchange on x.target (the side to move has an attacker) and
// returns its backed-up gain.
std::int32_t exchange_on(see_steps::exchange& x, bool black_moves) {
    const occupancy_guard guard;
    x.white_used = 0;
    x.black_used = 0;
    x.white_avail = x.white_all;
    x.black_avail = x.black_all;
    std::array<std::int32_t, see_steps::gains_capacity> gains;
    gains[0] = 0;
    int count = 1;
    std::int32_t sum = 0;
    std::int32_t on_target = piece_value[chess_board[x.target]];
    bool white_captures = !black_moves;
    for (;;) {
        const std::int32_t c = white_captures ? see_steps::test_white(x) : see_steps::test_black(x);
        const bitboard other_avail = white_captures ? x.black_avail : x.white_avail;
        if (other_avail != 0) {
            const std::int32_t size = std::abs(c);
            const bool stop = black_moves ? size == king_capture : size > white_to_move_max_capture;
            if (stop) break;
        }
        sum += on_target;
        gains[count++] = sum;
        on_target = c;
        if (other_avail == 0) break;
        white_captures = !white_captures;
    }
    return back_up(gains, count, black_moves);
}

// Every square that a piece of the side attacks on the current occupancy:
// the union of the side's attack sets, so that t is in it exactly when the
// side's attacks_to(t) is not empty.
bitboard attacked_squares(const side_boards& boards, bool white_side) {
    constexpr bitboard file_a = 0x0101010101010101ull;
    constexpr bitboard file_h = file_a << 7;
    constexpr int left_capture = 7;   // a White pawn's step towards the a-file
    constexpr int right_capture = 9;  // and towards the h-file; Black's reversed
    const bitboard pawns = boards.pawns;
    bitboard attacked = white_side ? ((pawns & ~file_a) << left_capture) |
                                         ((pawns & ~file_h) << right_capture)
                                   : ((pawns & ~file_h) >> left_capture) |
                                         ((pawns & ~file_a) >> right_capture);
    for (bitboard b = boards.knights; b != 0; b &= b - 1) {
        attacked |= knight_attacks_i[bitscan::first_one(b)];
    }
    for (bitboard b = boards.bishops | boards.queens; b != 0; b &= b - 1) {
        attacked |= diag_attacks(bitscan::first_one(b));
    }
    for (bitboard b = boards.rooks | boards.queens; b != 0; b &= b - 1) {
        attacked |= ortho_attacks(bitscan::first_one(b));
    }
    for (bitboard b = boards.kings; b != 0; b &= b - 1) {
        attacked |= king_attacks_i[bitscan::first_one(b)];
    }
    return attacked;
}

// Folds the exchanges on the targets into best (max for Black to move, min
// for White).
std::int32_t best_gain(bitboard targets, bool black_moves, std::int32_t best) {
    for (; targets != 0; targets &= targets - 1) {
        const square t = bitscan::first_one(targets);
        // An exchange never gains more than the target is worth: a target
        // worth no more than the best gain so far cannot change the result.
        const std::int32_t worth = piece_value[chess_board[t]];
        if (black_moves ? worth <= best : worth >= best) continue;
        const attack_pair attackers = all_attacks_to(t);
        // Undefended (no direct defender: sliders uncovered behind the first
        // capturer join only at a side's own refresh), the first capture ends
        // the exchange and gains the whole target.
        if ((black_moves ? attackers.by_white : attackers.by_black) == 0) {
            best = worth;
            continue;
        }
        see_steps::exchange x{};
        x.target = t;
        x.white_all = attackers.by_white;
        x.black_all = attackers.by_black;
        const std::int32_t v = exchange_on(x, black_moves);
        best = black_moves ? std::max(best, v) : std::min(best, v);
    }
    return best;
}

}  // namespace

namespace see_steps {

bool test(bitboard available, bitboard& used, bitboard pieces, square& found) {
    const bitboard candidates = available & pieces;
    if (candidates == 0) return false;
    found = bitscan::first_one(candidates);
    used ^= set_mask_i[found];
    return true;
}

std::int32_t test_white(exchange& x) {
    return capture_step(x, white_boards, x.white_all, x.white_used, x.white_avail, "eval:298");
}

std::int32_t test_black(exchange& x) {
    return -capture_step(x, black_boards, x.black_all, x.black_used, x.black_avail, "eval:239");
}

}  // namespace see_steps

std::int32_t see(color side) {
    const bool black_moves = side == black;
    // Only enemy pieces that the side to move attacks start an exchange.
    bitboard targets = black_moves ? white_pieces_i & attacked_squares(black_boards, false)
                                   : black_pieces_i & attacked_squares(white_boards, true);
    // Most valuable targets first: once the best gain reaches the worth of
    // the next kind, its exchanges are skipped.
    const side_boards& victims = black_moves ? white_boards : black_boards;
    std::int32_t best = 0;
    for (const bitboard kind : {victims.kings, victims.queens, victims.rooks,
                                victims.bishops | victims.knights, victims.pawns}) {
        best = best_gain(targets & kind, black_moves, best);
        targets &= ~kind;
    }
    return best_gain(targets, black_moves, best);
}

}  // namespace eval
