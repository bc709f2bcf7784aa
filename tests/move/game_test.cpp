// The game make: results against the search's make, no castled bits, no
// count, the move kept even when illegal, the refusal of moves that would
// corrupt the position, and the en-passant square that odd user moves must
// never turn into a corrupting capture.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "board/bitscan.hpp"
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
        // A king takes an undefended piece next to it; a queen jumps next to
        // the enemy king: one king a side is left, so both are made.
        {"4k3/8/8/8/8/8/3n4/4K3 w - - 0 1", 0, no_square, 4, 11, black_knight, false, no_square,
         true, 0, {{11, king}, {4, empty}}},
        {start_fen, 0x0F, no_square, 3, 51, black_pawn, false, no_square, true, 0x0F,
         {{51, queen}, {3, empty}, {60, black_king}}},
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
        // Onto a king, by every kind of piece of either side, whether or not
        // the piece could reach it: the position would be left with one king.
        {"4k3/3P4/8/8/8/8/8/4K3 w - - 0 1", 51, 60, white},          // pawn
        {"4k3/8/3N4/8/8/8/8/4K3 w - - 0 1", 43, 60, white},          // knight
        {"4k3/8/8/8/B7/8/8/4K3 w - - 0 1", 24, 60, white},           // bishop
        {"4k3/8/8/8/8/8/8/R3K3 w - - 0 1", 0, 60, white},            // rook, jumping
        {bitboards::start_fen, 3, 60, white},                        // queen, jumping
        {"8/8/8/8/8/8/3k4/4K3 w - - 0 1", 4, 11, white},             // king
        {"4k3/8/8/8/8/8/3p4/4K3 b - - 0 1", 11, 4, black},           // pawn
        {"4k3/8/8/8/8/3n4/8/4K3 b - - 0 1", 19, 4, black},           // knight
        {"4k3/8/8/b7/8/8/8/4K3 b - - 0 1", 32, 4, black},            // bishop
        {"4k3/8/8/8/8/8/8/r3K3 b - - 0 1", 0, 4, black},             // rook
        {bitboards::start_fen, 59, 4, black},                        // queen, jumping
        {"8/8/8/8/8/8/3k4/4K3 b - - 0 1", 11, 4, black},             // king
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

// What is wrong with the position, found by rebuilding every board from
// chess_board alone; empty when it is consistent. key_side is the side whose
// turn the key must show.
std::string inconsistency(color key_side) {
    using namespace bitboards;
    const position_image actual = take_image();
    position_image expected{};
    expected.board = chess_board;
    for (square s = 0; s < board_squares; ++s) {
        const piece_code code = chess_board[s];
        if (code == empty) continue;
        if (code >= piece_codes || all_boards[code] == nullptr) return "bad code on " + std::to_string(s);
        const bitboard bit = bitboard{1} << s;
        expected.pieces[code] |= bit;
        (piece_color(code) == white ? expected.white : expected.black) |= bit;
        expected.all |= bit;
    }
    if (actual.pieces != expected.pieces) return "piece boards";
    if (actual.white != expected.white || actual.black != expected.black) return "colour boards";
    if (actual.all != expected.all) return "occupancy";
    init_rotated_boards();
    if (all_pieces_90_i != actual.all_90 || all_pieces_45r_i != actual.all_45r ||
        all_pieces_45l_i != actual.all_45l) {
        return "rotated boards";
    }
    hash::make_z_i(key_side);
    const std::uint64_t recomputed = z_i;
    z_i = actual.key;
    return recomputed == actual.key ? "" : "key";
}

// Generates side's moves with the game's en-passant square and makes and
// unmakes each, as the next search will: the position must come back whole.
bool search_makes_restore(color side, std::int32_t ep_square, castle_flags_t flags) {
    const position_image before = take_image();
    perft(side, ep_square, flags, 1);
    return take_image() == before;
}

struct ep_case {
    const char* name;
    std::string_view fen;
    std::int32_t ep_square;  // the game's square before the move
    square from, to;
    piece_code captured;
    bool promoted;
    std::int32_t new_ep;
    std::vector<std::pair<square, piece_code>> after;
};

TEST(GameMove, EnPassantOnlyWhereAnEnemyPawnCanBeTaken) {
    using namespace bitboards;
    const ep_case cases[] = {
        {"a black pawn jumps over a white pawn", "4k3/8/8/2p5/2P5/1P6/8/4K3 b - - 0 1", no_square,
         34, 18, empty, false, no_square, {{18, black_pawn}, {26, pawn}}},
        {"a white pawn jumps onto the last rank", "k4p2/8/4P3/8/8/8/8/K7 w - - 0 1", no_square, 44,
         60, empty, true, no_square, {{60, queen}}},
        {"a white pawn double step over an empty square", "4k3/8/8/8/8/8/4P3/4K3 w - - 0 1",
         no_square, 12, 28, empty, false, 20, {{28, pawn}}},
        {"the square holds an enemy knight", "4k3/8/8/8/2n5/1Pp5/8/4K3 w - - 0 1", 26, 17, 26,
         black_knight, false, no_square, {{26, pawn}, {18, black_pawn}}},
        {"a queen stands behind the square", "4k3/8/8/1Pq5/8/8/8/4K3 w - - 0 1", 42, 33, 42, empty,
         false, no_square, {{42, pawn}, {34, black_queen}}},
        {"the square on the last rank", "1b2k3/1Pp5/8/8/8/8/8/4K3 w - - 0 1", 58, 49, 58, empty,
         true, no_square, {{58, queen}, {50, black_pawn}}},
        {"the square on the first rank, victim off the board", "4k3/8/8/8/8/8/1P6/2n1K3 w - - 0 1",
         2, 9, 2, black_knight, false, no_square, {{2, pawn}}},
        {"black onto the first rank", "4k3/8/8/8/8/8/1pP5/4K3 b - - 0 1", 2, 9, 2, empty, true,
         no_square, {{2, black_queen}, {10, pawn}}},
        {"a true en-passant capture", "4k3/8/8/8/3pP3/8/8/4K3 b - - 0 1", 20, 27, 20, pawn, false,
         no_square, {{20, black_pawn}, {28, empty}}},
    };
    for (const ep_case& c : cases) {
        SCOPED_TRACE(c.name);
        const board_setup setup = set_position(c.fen);
        const move_result made = move::really_do_move(c.from, c.to, setup.side, 0, c.ep_square);
        EXPECT_EQ(made.captured, c.captured);
        EXPECT_EQ(made.promoted, c.promoted);
        EXPECT_EQ(made.ep_square, c.new_ep);
        for (const auto& [s, code] : c.after) EXPECT_EQ(chess_board[s], code) << s;
        EXPECT_EQ(inconsistency(-setup.side), "");
        EXPECT_TRUE(search_makes_restore(-setup.side, made.ep_square, 0));
    }
}

TEST(GameMove, UserMovesReachingAJumpedPawnKeepTheSearchSound) {
    // c2c4 c7c5 b2b3 c5c3: the black pawn jumps White's c4 pawn; the search's
    // b3xc4 must not be taken for an en-passant capture.
    const bitboards::board_setup setup = set_position(bitboards::start_fen);
    castle_flags_t flags = setup.castle_flags;
    std::int32_t ep = no_square;
    color side = setup.side;
    for (const auto& [from, to] : {std::pair{10, 26}, {50, 34}, {9, 17}, {34, 18}}) {
        const move_result made = move::really_do_move(from, to, side, flags, ep);
        ASSERT_TRUE(made.legal) << from << "-" << to;
        flags = made.castle_flags;
        ep = made.ep_square;
        side = -side;
    }
    EXPECT_EQ(ep, no_square);
    EXPECT_TRUE(search_makes_restore(side, ep, flags));
    EXPECT_EQ(inconsistency(side), "");
}

bool one_king_a_side() {
    const auto single = [](bitboard b) { return b != 0 && (b & (b - 1)) == 0; };
    return single(bitboards::white_kings_i) && single(bitboards::black_kings_i);
}

// Long streams of arbitrary moves, squares and sides, with the en-passant
// square handed on as the driver does (and now and then an arbitrary one):
// whatever the game make accepts or refuses, the position stays consistent,
// keeps one king a side and the search can make and unmake every move of it.
TEST(GameMove, ArbitraryMoveStreamsKeepThePositionConsistent) {
    const std::string_view fixtures[] = {
        bitboards::start_fen,
        "r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R w KQkq - 0 1",
        "4k3/PPPPPPPP/8/8/8/8/pppppppp/4K3 w - - 0 1",
        "P3k2p/8/8/pPpPpPpP/PpPpPpPp/8/8/p3K2P b - - 0 1",
        "nnnnknnn/pppppppp/8/8/8/8/PPPPPPPP/QQQQKQQQ b - - 0 1",
        "4k3/8/8/3pP3/8/8/8/4K3 w - - 0 1",
    };
    constexpr int streams_per_fixture = 40;
    constexpr int moves_per_stream = 300;
    std::mt19937 random(20261214);
    const auto chance = [&](unsigned percent) { return random() % 100 < percent; };
    for (const std::string_view fen : fixtures) {
        for (int stream = 0; stream < streams_per_fixture; ++stream) {
            const bitboards::board_setup setup = set_position(fen);
            color to_move = setup.side;  // the side the key shows
            color side = setup.side;
            castle_flags_t flags = setup.castle_flags;
            std::int32_t ep = no_square;
            for (int i = 0; i < moves_per_stream; ++i) {
                square from = static_cast<square>(random() % 64);
                const bitboard own = *bitboards::all_color_boards[side];
                if (own != 0 && chance(70)) {  // mostly a piece of the mover
                    bitboard pick = own;
                    for (unsigned skip = random() % 16; skip > 0 && (pick & (pick - 1)) != 0; --skip) {
                        pick &= pick - 1;
                    }
                    from = bitscan::first_one(pick);
                }
                square to = static_cast<square>(random() % 64);
                if (chance(3)) from = static_cast<square>(random() % 70) - 3;
                if (chance(3)) to = static_cast<square>(random() % 70) - 3;
                const color mover = chance(5) ? static_cast<color>(random() % 3) - 1 : side;
                if (chance(10)) ep = static_cast<std::int32_t>(random() % 65) - 1;
                if (chance(10)) flags = static_cast<castle_flags_t>(random() % 16);

                const position_image before = take_image();
                const move_result made = move::really_do_move(from, to, mover, flags, ep);
                const bool changed = !(take_image() == before);
                SCOPED_TRACE(std::string(fen) + " move " + std::to_string(from) + "-" +
                             std::to_string(to) + " side " + std::to_string(mover) + " ep " +
                             std::to_string(ep));
                if (!changed) {
                    ASSERT_FALSE(made.legal);
                    continue;
                }
                to_move = -to_move;
                ASSERT_EQ(inconsistency(to_move), "");
                ASSERT_TRUE(one_king_a_side());
                side = -mover;
                flags = made.castle_flags;
                ep = made.ep_square;
                ASSERT_TRUE(search_makes_restore(side, ep, flags));
            }
        }
    }
}

}  // namespace
