// The game make: results against the search's make, no castled bits, no
// count, the move kept even when illegal, and the refusal of moves that
// would corrupt the position.
#include <gtest/gtest.h>

#include <string_view>
#include <vector>

#include "move/game.hpp"
#include "move/perft.hpp"

namespace {

using namespace movegen_test;
using bitboards::black;
using bitboards::white;

struct game_case {
    std::string_view fen;
    castle_flags_t flags;
    std::int32_t ep_square;
    square from, to;
    piece_code captured;
    bool promoted;
    std::int32_t new_ep;
    bool legal;
    castle_flags_t new_flags;
    std::vector<std::pair<square, piece_code>> after;
};

TEST(GameMove, ResultsAndBoard) {
    using namespace bitboards;
    const game_case cases[] = {
        {start_fen, 0x0F, no_square, 12, 28, empty, false, 20, true, 0x0F, {{28, pawn}}},
        // Castling: the rook moves, rights cleared, no castled bit.
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", 0x0F, no_square, 4, 6, empty, false, no_square,
         true, 0x0C, {{6, king}, {5, rook}, {7, empty}}},
        {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", 0x0F, no_square, 60, 58, empty, false, no_square,
         true, 0x03, {{58, black_king}, {59, black_rook}, {56, empty}}},
        // En passant through the game's square.
        {"4k3/8/8/3pP3/8/8/8/4K3 w - - 0 1", 0, 43, 36, 43, black_pawn, false, no_square, true, 0,
         {{43, pawn}, {35, empty}}},
        // A quiet move without check is legal; a move into check is illegal and stays made.
        {"4k3/8/8/8/8/8/8/R3K3 w - - 0 1", 0, no_square, 0, 1, empty, false, no_square, true, 0,
         {{1, rook}}},
        {"4k3/4r3/8/8/8/8/4N3/4K3 w - - 0 1", 0, no_square, 12, 29, empty, false, no_square, false,
         0, {{29, knight}, {12, empty}}},
        // Promotion by capture on a8 clears Black's queen-side right.
        {"r3k3/1P6/8/8/8/8/8/4K3 w q - 0 1", 0x08, no_square, 49, 56, black_rook, true, no_square,
         true, 0x00, {{56, queen}, {49, empty}}},
    };
    for (const game_case& c : cases) {
        const bitboards::board_setup setup = set_position(c.fen);
        const std::uint64_t made_before = move::nb_moves_made;
        const move_result made = move::really_do_move(c.from, c.to, setup.side, c.flags, c.ep_square);
        EXPECT_EQ(made.captured, c.captured) << c.fen;
        EXPECT_EQ(made.promoted, c.promoted) << c.fen;
        EXPECT_EQ(made.ep_square, c.new_ep) << c.fen;
        EXPECT_EQ(made.legal, c.legal) << c.fen;
        EXPECT_EQ(made.castle_flags, c.new_flags) << c.fen;
        for (const auto& [s, code] : c.after) EXPECT_EQ(bitboards::chess_board[s], code) << c.fen << " " << s;
        EXPECT_EQ(move::nb_moves_made, made_before);
        // The key is the new position's, the other side to move.
        const std::uint64_t kept = bitboards::z_i;
        hash::make_z_i(-setup.side);
        EXPECT_EQ(kept, bitboards::z_i) << c.fen;
    }
}

TEST(GameMove, AGamePlayedMoveByMoveKeepsTheKey) {
    // 1. e4 d5 2. exd5 c5 3. dxc6 (en passant) Nf6 4. cxb7 Nc6 5. bxa8=Q e5 6. Nf3 Bc5 7. O-O O-O
    const std::pair<square, square> game[] = {{12, 28}, {51, 35}, {28, 35}, {50, 34}, {35, 42},
                                              {62, 45}, {42, 49}, {57, 42}, {49, 56}, {52, 36},
                                              {6, 21},  {61, 34}, {5, 12},  {59, 52}, {4, 6},
                                              {60, 62}};
    const bitboards::board_setup setup = set_position(bitboards::start_fen);
    castle_flags_t flags = setup.castle_flags;
    std::int32_t ep = no_square;
    color side = setup.side;
    for (const auto& [from, to] : game) {
        const move_result made = move::really_do_move(from, to, side, flags, ep);
        ASSERT_TRUE(made.legal) << from << "-" << to;
        flags = made.castle_flags;
        ep = made.ep_square;
        side = -side;
        const std::uint64_t kept = bitboards::z_i;
        hash::make_z_i(side);
        ASSERT_EQ(kept, bitboards::z_i) << from << "-" << to;
    }
    EXPECT_EQ(flags, 0x00);
    EXPECT_EQ(bitboards::chess_board[56], bitboards::queen);
    EXPECT_EQ(bitboards::chess_board[5], bitboards::rook);
    EXPECT_EQ(bitboards::chess_board[61], bitboards::black_bit + bitboards::rook);
}

struct refused_case {
    std::string_view fen;
    square from, to;
    color side;
};

TEST(GameMove, MovesThatWouldCorruptThePositionAreRefused) {
    const refused_case cases[] = {
        {bitboards::start_fen, 20, 28, white},                       // empty from
        {bitboards::start_fen, 52, 36, white},                       // the opponent's piece
        {bitboards::start_fen, 0, 8, white},                         // onto an own piece
        {bitboards::start_fen, 12, 28, 0},                           // no such side
        {bitboards::start_fen, -1, 28, white},                       // off the board
        {bitboards::start_fen, 12, 64, white},
        {"4k3/8/8/8/8/8/8/4K3 w K - 0 1", 4, 6, white},              // castling without rook
        {"4k3/8/8/8/8/8/8/4K1nR w K - 0 1", 4, 6, white},            // castling onto a piece
        {"4k3/8/8/8/8/8/8/R2nK3 w Q - 0 1", 4, 2, white},            // rook's square taken
        {"1r2k3/8/8/8/8/8/8/4K3 b q - 0 1", 60, 58, black},         // rook not on a8
    };
    for (const refused_case& c : cases) {
        set_position(c.fen);
        const position_image before = take_image();
        const move_result made = move::really_do_move(c.from, c.to, c.side, 0x0F, 43);
        EXPECT_FALSE(made.legal) << c.fen << " " << c.from << "-" << c.to;
        EXPECT_EQ(made.castle_flags, 0x0F);
        EXPECT_EQ(made.ep_square, 43);
        EXPECT_EQ(made.captured, bitboards::empty);
        EXPECT_EQ(take_image(), before) << c.fen << " " << c.from << "-" << c.to;
    }
}

}  // namespace
