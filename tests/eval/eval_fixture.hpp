// Shared helpers of the evaluation tests: a full set-up from a FEN the way
// the driver does it, and a snapshot of everything the evaluation may not
// change.
#pragma once

#include <array>
#include <cstring>
#include <string>
#include <string_view>

#include "board/bitboards.hpp"
#include "eval/eval.hpp"

namespace eval_test {

// Boards, masks, attack tables and the evaluation's own masks.
inline bitboards::board_setup set_up(std::string_view fen) {
    castle_flags_t flags = 0;
    const bitboards::board_setup setup = bitboards::init_boards(fen, flags);
    bitboards::init_masks();
    bitboards::init_attacks();
    eval::start_up();
    return setup;
}

// A FEN, White to move, from 64 cells by square (a1 first), '.' for empty.
inline std::string fen_of_cells(const std::array<char, 64>& cells) {
    std::string fen;
    for (int rank = 7; rank >= 0; --rank) {
        for (int file = 0; file < 8; ++file) {
            const char c = cells[rank * 8 + file];
            fen += c == '.' ? '1' : c;
        }
        if (rank > 0) fen += '/';
    }
    fen += " w - - 0 1";
    return fen;
}

// The bitboards, the key and the board array.
struct snapshot {
    bitboards::saved_state boards;
    std::array<piece_code, bitboards::board_squares> board;

    static snapshot take() {
        snapshot s{};
        bitboards::save_state(s.boards);
        s.board = bitboards::chess_board;
        return s;
    }
    bool operator==(const snapshot& other) const {
        return std::memcmp(&boards, &other.boards, sizeof boards) == 0 && board == other.board;
    }
};

inline constexpr bitboard bit_of(square s) { return bitboard{1} << s; }

}  // namespace eval_test
