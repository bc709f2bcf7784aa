// FEN set-up: a table of positions checked through the set-up record, the
// placement printed back, the board consistency check and the rotated
// boards; plus the bad side field, text outside the reader's limits, and the
// snapshot of the bitboards.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "board_fixture.hpp"
#include "common/errors.hpp"

namespace {

using namespace board_test;
namespace bb = bitboards;

std::string placement() {
    std::ostringstream out;
    bb::print_fen(out);
    return out.str();
}

// Independent material count from the placement text.
void count_material(std::string_view fen, int& white, int& black) {
    white = black = 0;
    for (char c : fen.substr(0, fen.find(' '))) {
        switch (c) {
            case 'P': white += 100; break;
            case 'N': case 'B': white += 300; break;
            case 'R': white += 500; break;
            case 'Q': white += 900; break;
            case 'p': black -= 100; break;
            case 'n': case 'b': black -= 300; break;
            case 'r': black -= 500; break;
            case 'q': black -= 900; break;
            default: break;
        }
    }
}

struct fen_case {
    const char* fen;
    color side;
    int castle_flags;
    const char* printed;  // placement as print_fen writes it
};

const fen_case fen_cases[] = {
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 1, 0x0F,
     "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR\n"},
    {"8/8/8/8/8/8/8/8 w - - 0 1", 1, 0, "8/8/8/8/8/8/8/8\n"},
    {"4k3/8/8/8/8/8/8/4K3 b - - 0 1", -1, 0, "4k3/8/8/8/8/8/8/4K3\n"},
    {"r6r/1b1q1n1p/2N5/3Pp3/8/5B2/PQ3PPP/R3K2R b Kq - 3 17", -1, 0x09,
     "r6r/1b1q1n1p/2N5/3Pp3/8/5B2/PQ3PPP/R3K2R\n"},
    // Every kind of both colours, and an odd castling field order.
    {"rnbqkbnr/p6p/8/8/8/8/P6P/RNBQKBNR w qkQK - 0 1", 1, 0x0F,
     "rnbqkbnr/p6p/8/8/8/8/P6P/RNBQKBNR\n"},
    // Five castling letters: the fifth is ignored.
    {"r3k2r/8/8/8/8/8/8/R3K2R b KQkqK - 0 1", -1, 0x0F, "r3k2r/8/8/8/8/8/8/R3K2R\n"},
    // Unknown letters in the castling field are skipped.
    {"r3k2r/8/8/8/8/8/8/R3K2R w xQy - 0 1", 1, 0x02, "r3k2r/8/8/8/8/8/8/R3K2R\n"},
    // A second blank where the castling field should start.
    {"4k3/8/8/8/8/8/8/4K3 w  KQ - 0 1", 1, 0, "4k3/8/8/8/8/8/8/4K3\n"},
    // The start placement without any "/".
    {"rnbqkbnrpppppppp8888PPPPPPPPRNBQKBNR w KQkq - 0 1", 1, 0x0F,
     "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR\n"},
    // Nine pawns: the ninth goes to a7.
    {"ppppppppp/8/8/8/8/8/8/8 w - - 0 1", 1, 0, "pppppppp/p7/8/8/8/8/8/8\n"},
    // The en-passant field is not read.
    {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1", -1, 0x0F,
     "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR\n"},
    // Only the castling field is needed after the side.
    {"4k3/8/8/8/8/8/8/R3K3 w Q", 1, 0x02, "4k3/8/8/8/8/8/8/R3K3\n"},
    {"4k3/8/8/8/8/8/8/4K3 b", -1, 0, "4k3/8/8/8/8/8/8/4K3\n"},
    // Pieces after the 64th square are dropped.
    {"8/8/8/8/8/8/8/7KQQQ w - - 0 1", 1, 0, "8/8/8/8/8/8/8/7K\n"},
    {"8/8/8/8/8/8/8/88888QQ w - - 0 1", 1, 0, "8/8/8/8/8/8/8/8\n"},
};

class Fen : public ::testing::TestWithParam<fen_case> {};

TEST_P(Fen, SetUpGivesTheRightPosition) {
    const fen_case& c = GetParam();
    set_up(bb::start_fen);  // the new position must replace all of the old one
    castle_flags_t flags = 0xFF;
    const bb::board_setup setup = bb::init_boards(c.fen, flags);
    int white_material = 0, black_material = 0;
    count_material(std::string_view(c.printed), white_material, black_material);

    EXPECT_EQ(setup.side, c.side);
    EXPECT_EQ(setup.castle_flags, c.castle_flags);
    EXPECT_EQ(flags, c.castle_flags);
    EXPECT_EQ(setup.ep_square, -1);
    EXPECT_EQ(setup.white_material, white_material);
    EXPECT_EQ(setup.black_material, black_material);
    EXPECT_EQ(placement(), c.printed);
    EXPECT_NO_THROW(bb::check_all("fen"));

    // Colour, occupancy and rotated boards agree with the board array.
    bitboard white = 0, black = 0;
    for (square s = 0; s < 64; ++s) {
        const piece_code code = bb::chess_board[s];
        if (code != bb::empty) (bb::piece_color(code) == bb::white ? white : black) |= bit_of(s);
    }
    EXPECT_EQ(bb::white_pieces_i, white);
    EXPECT_EQ(bb::black_pieces_i, black);
    EXPECT_EQ(bb::all_pieces_i, white | black);
    std::uint64_t r90 = 0, r45r = 0, r45l = 0;
    for (square s = 0; s < 64; ++s) {
        if ((bb::all_pieces_i & bit_of(s)) == 0) continue;
        r90 |= bb::set_mask_90_i[s];
        r45r |= bb::set_mask_45r_i[s];
        r45l |= bb::set_mask_45l_i[s];
    }
    EXPECT_EQ(bb::all_pieces_90_i, r90);
    EXPECT_EQ(bb::all_pieces_45r_i, r45r);
    EXPECT_EQ(bb::all_pieces_45l_i, r45l);
}

INSTANTIATE_TEST_SUITE_P(Table, Fen, ::testing::ValuesIn(fen_cases));

TEST(FenStart, StartPositionRecordAndBoards) {
    castle_flags_t flags = 0;
    const bb::board_setup setup = bb::init_boards(bb::start_fen, flags);
    EXPECT_EQ(setup.side, 1);
    EXPECT_EQ(setup.castle_flags, 0x0F);
    EXPECT_EQ(setup.ep_square, -1);
    EXPECT_EQ(setup.white_material, 3900);
    EXPECT_EQ(setup.black_material, -3900);
    EXPECT_EQ(bb::white_pieces_i, 0xFFFFull);
    EXPECT_EQ(bb::black_pieces_i, 0xFFFFull << 48);
    EXPECT_EQ(bb::chess_board[4], bb::white_king);
    EXPECT_EQ(bb::chess_board[60], bb::black_king);
    EXPECT_EQ(bb::white_kings_i, bit_of(4));
    EXPECT_EQ(bb::black_queens_i, bit_of(59));
}

TEST(FenStart, DirectStartPlacementMatchesStartFen) {
    castle_flags_t flags = 0;
    bb::init_boards(bb::start_fen, flags);
    const auto board = bb::chess_board;
    std::array<bitboard, 16> pieces{};
    for (int c = 0; c < 16; ++c) {
        if (bb::all_boards[c]) pieces[c] = *bb::all_boards[c];
    }

    bb::zero_pieces();
    bb::init_pieces();
    EXPECT_EQ(bb::chess_board, board);
    for (int c = 0; c < 16; ++c) {
        if (bb::all_boards[c]) {
            EXPECT_EQ(*bb::all_boards[c], pieces[c]) << c;
        }
    }
}

TEST(FenErrors, BadSideFieldRaisesTheExplicitCheck) {
    const char* bad[] = {
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR W KQkq - 0 1",
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR x KQkq - 0 1",
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR  w KQkq - 0 1",
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR",   // text ends in the placement
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR ",  // text ends before the side
        "",
    };
    for (const char* fen : bad) {
        SCOPED_TRACE(fen);
        castle_flags_t flags = 0;
        try {
            bb::init_boards(fen, flags);
            ADD_FAILURE() << "no error raised";
        } catch (const errors::explicit_check_error& e) {
            EXPECT_STREQ(e.what(), "bitboards:203 explicit raise");
        }
    }
}

TEST(FenSteps, IncIndWalksInFenOrder) {
    EXPECT_EQ(bb::inc_ind(56, 1), 57);
    EXPECT_EQ(bb::inc_ind(63, 1), 48);  // h8 -> a7
    EXPECT_EQ(bb::inc_ind(56, 8), 48);
    EXPECT_EQ(bb::inc_ind(60, 5), 49);
    EXPECT_EQ(bb::inc_ind(7, 1), -8);  // past h1
}

TEST(SavedState, RestoreBringsBackEveryBitboardAndTheKey) {
    set_up("r3k2r/1b1q1n1p/2N5/3Pp3/8/5B2/PQ3PPP/R3K2R b Kq - 3 17");
    bb::z_i = 0x0123456789ABCDEFull;
    bb::saved_state saved{};
    bb::save_state(saved);
    const auto board = bb::chess_board;
    const std::array<std::uint64_t, 7> extra = {bb::white_pieces_i,  bb::black_pieces_i,
                                                bb::all_pieces_i,    bb::all_pieces_90_i,
                                                bb::all_pieces_45r_i, bb::all_pieces_45l_i,
                                                bb::z_i};
    std::array<std::uint64_t, 16> pieces{};
    for (int c = 0; c < 16; ++c) {
        if (bb::all_boards[c]) pieces[c] = *bb::all_boards[c];
    }

    // Overwrite everything the snapshot holds with another position.
    set_up("8/8/8/8/8/8/8/4K2k w - - 0 1");
    bb::z_i = 42;
    bb::restore_state(saved);

    for (int c = 0; c < 16; ++c) {
        if (bb::all_boards[c]) {
            EXPECT_EQ(*bb::all_boards[c], pieces[c]) << c;
        }
    }
    const std::array<std::uint64_t, 7> now = {bb::white_pieces_i,  bb::black_pieces_i,
                                              bb::all_pieces_i,    bb::all_pieces_90_i,
                                              bb::all_pieces_45r_i, bb::all_pieces_45l_i,
                                              bb::z_i};
    EXPECT_EQ(now, extra);
    EXPECT_NE(bb::chess_board, board);  // the board array is the caller's to copy
}

TEST(StartUp, ClearsTheKeyHistory) {
    bb::plies[0] = 1;
    bb::plies[500] = 2;
    bb::start_up();
    for (std::uint64_t key : bb::plies) EXPECT_EQ(key, 0u);
}

}  // namespace
