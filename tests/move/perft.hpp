// Helpers of the move tests and the perft benchmark: position set-up as the
// driver does it, a full image of the position for bit-for-bit comparison,
// and perft (the number of legal move paths) over this engine's generation,
// make and legality test.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "board/bitboards.hpp"
#include "common/types.hpp"
#include "hash/hash.hpp"
#include "move/generate.hpp"
#include "move/make.hpp"
#include "move/node.hpp"

namespace movegen_test {

// Sets the position up from a FEN: boards, masks, tables and key (the
// Zobrist keys are drawn once).
inline bitboards::board_setup set_position(std::string_view fen) {
    static const bool keys_drawn = [] {
        hash::start_up();
        return true;
    }();
    (void)keys_drawn;
    castle_flags_t flags = 0;
    const bitboards::board_setup setup = bitboards::init_boards(fen, flags);
    bitboards::init_masks();
    bitboards::init_attacks();
    hash::make_z_i(setup.side);
    return setup;
}

// Every field of the position.
struct position_image {
    std::array<piece_code, bitboards::board_squares> board;
    std::array<bitboard, bitboards::piece_codes> pieces;
    bitboard white, black, all, all_90, all_45r, all_45l;
    std::uint64_t key;
    bool operator==(const position_image&) const = default;
};

inline position_image take_image() {
    position_image image{};
    image.board = bitboards::chess_board;
    for (int code = 0; code < bitboards::piece_codes; ++code) {
        image.pieces[code] = bitboards::all_boards[code] != nullptr ? *bitboards::all_boards[code] : 0;
    }
    image.white = bitboards::white_pieces_i;
    image.black = bitboards::black_pieces_i;
    image.all = bitboards::all_pieces_i;
    image.all_90 = bitboards::all_pieces_90_i;
    image.all_45r = bitboards::all_pieces_45r_i;
    image.all_45l = bitboards::all_pieces_45l_i;
    image.key = bitboards::z_i;
    return image;
}

// A node as the search sets it up: list counts 1, 0, 0.
inline void start_node(move::search_node& node, std::int32_t ep_square, castle_flags_t flags,
                       bool quiescence = false) {
    node.ep_square = ep_square;
    node.castle_flags = flags;
    node.quiescence = quiescence;
    node.good_list.count = 1;
    node.bad_list.count = 0;
    node.quiet_list.count = 0;
}

// Legal move paths of the given depth from the current position, side to
// move side: every listed move is made and followed when legal.
inline std::uint64_t perft(color side, std::int32_t ep_square, castle_flags_t flags, int depth) {
    if (depth <= 0) return 1;
    move::search_node node;
    start_node(node, ep_square, flags);
    move::gen_node_moves(node, side);
    std::uint64_t paths = 0;
    const auto walk = [&](const move_list& list, int first) {
        for (int i = first; i < list.count; ++i) {
            const move_entry& entry = list.entries[i];
            const move_result made = move::do_move(node, entry.from, entry.to, side, false);
            if (made.legal) {
                paths += depth == 1 ? 1 : perft(-side, made.ep_square, made.castle_flags, depth - 1);
            }
            move::undo_move(node, entry.from, entry.to, side, made.captured, made.promoted);
        }
    };
    walk(node.good_list, 1);
    walk(node.bad_list, 0);
    walk(node.quiet_list, 0);
    return paths;
}

}  // namespace movegen_test

// ---------------------------------------------------------------- naive reference
// A square-by-square move finder over chess_board alone (ray walks, no
// tables), independent of the engine's generation.

namespace movegen_test {

struct naive_move {
    square from;
    square to;
    bool capture;
    auto operator<=>(const naive_move&) const = default;
};

inline bool on_board(int rank, int file) { return rank >= 0 && rank < 8 && file >= 0 && file < 8; }

inline bool owned_by(piece_code code, color side) {
    return code != bitboards::empty && bitboards::piece_color(code) == side;
}

inline constexpr std::pair<int, int> knight_steps[] = {{1, 2}, {2, 1}, {2, -1}, {1, -2},
                                                      {-1, -2}, {-2, -1}, {-2, 1}, {-1, 2}};
inline constexpr std::pair<int, int> king_steps[] = {{1, 0}, {1, 1}, {0, 1}, {-1, 1},
                                                    {-1, 0}, {-1, -1}, {0, -1}, {1, -1}};
inline constexpr std::pair<int, int> ortho_steps[] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
inline constexpr std::pair<int, int> diag_steps[] = {{1, 1}, {1, -1}, {-1, 1}, {-1, -1}};

// Pseudo-legal moves of side (castling excluded), captures flagged; a pawn
// move onto ep_square is a capture.
inline std::vector<naive_move> naive_moves(color side, std::int32_t ep_square) {
    using namespace bitboards;
    std::vector<naive_move> moves;
    const auto add = [&](square from, int rank, int file) {
        const square to = rank * 8 + file;
        if (owned_by(chess_board[to], side)) return false;
        moves.push_back({from, to, chess_board[to] != empty});
        return chess_board[to] == empty;
    };
    for (square from = 0; from < 64; ++from) {
        const piece_code code = chess_board[from];
        if (!owned_by(code, side)) continue;
        const int rank = from / 8, file = from % 8;
        const piece_code kind = code & 7;
        if (kind == pawn) {
            const int dir = side == white ? 1 : -1;
            const int home = side == white ? 1 : 6;
            if (on_board(rank + dir, file) && chess_board[from + 8 * dir] == empty) {
                moves.push_back({from, from + 8 * dir, false});
                if (rank == home && chess_board[from + 16 * dir] == empty) {
                    moves.push_back({from, from + 16 * dir, false});
                }
            }
            for (const int df : {-1, 1}) {
                if (!on_board(rank + dir, file + df)) continue;
                const square to = (rank + dir) * 8 + file + df;
                if (owned_by(chess_board[to], -side) || to == ep_square) {
                    moves.push_back({from, to, true});
                }
            }
        } else if (kind == knight || kind == king) {
            for (int i = 0; i < 8; ++i) {
                const auto [dr, df] = kind == knight ? knight_steps[i] : king_steps[i];
                if (on_board(rank + dr, file + df)) add(from, rank + dr, file + df);
            }
        } else {
            std::vector<std::pair<int, int>> steps;
            if (rook_mover(kind)) steps.insert(steps.end(), std::begin(ortho_steps), std::end(ortho_steps));
            if (bishop_mover(kind)) steps.insert(steps.end(), std::begin(diag_steps), std::end(diag_steps));
            for (const auto& [dr, df] : steps) {
                for (int r = rank + dr, f = file + df; on_board(r, f) && add(from, r, f); r += dr, f += df) {
                }
            }
        }
    }
    return moves;
}

// True when a piece of attacker attacks s, by walking from s.
inline bool naive_attacked(square s, color attacker) {
    using namespace bitboards;
    const int rank = s / 8, file = s % 8;
    const auto is = [&](int r, int f, piece_code kind) {
        return on_board(r, f) && chess_board[r * 8 + f] == (attacker == white ? kind : kind + black_bit);
    };
    const int pawn_rank = attacker == white ? rank - 1 : rank + 1;
    if (is(pawn_rank, file - 1, pawn) || is(pawn_rank, file + 1, pawn)) return true;
    for (const auto& [dr, df] : knight_steps) {
        if (is(rank + dr, file + df, knight)) return true;
    }
    for (const auto& [dr, df] : king_steps) {
        if (is(rank + dr, file + df, king)) return true;
    }
    const auto slides = [&](const auto& steps, piece_code slider) {
        for (const auto& [dr, df] : steps) {
            for (int r = rank + dr, f = file + df; on_board(r, f); r += dr, f += df) {
                if (is(r, f, slider) || is(r, f, queen)) return true;
                if (chess_board[r * 8 + f] != empty) break;
            }
        }
        return false;
    };
    return slides(ortho_steps, rook) || slides(diag_steps, bishop);
}

// The square of side's king, found by scanning chess_board.
inline square naive_king_square(color side) {
    const piece_code king_code = side == bitboards::white ? bitboards::king : bitboards::king + bitboards::black_bit;
    for (square s = 0; s < 64; ++s) {
        if (bitboards::chess_board[s] == king_code) return s;
    }
    return no_square;
}

}  // namespace movegen_test
