// Mate test: hand-worked positions with their verdict and exact number of
// trials (the order of the trials decides the count), the position left as
// found, and the cancellation point reached only when a legal move is found.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <sstream>
#include <string>
#include <string_view>

#include "board/bitboards.hpp"
#include "hash/hash.hpp"
#include "move/make.hpp"
#include "move/perft.hpp"
#include "move/mate.hpp"
#include "platform/deadline.hpp"

namespace {

using movegen_test::position_image;
using movegen_test::take_image;

// A FEN from a list such as "Kh1 Pg2 ka8 re1" (upper case White).
std::string fen_of(std::string_view pieces, color side) {
    std::array<char, 64> at{};
    std::istringstream in{std::string(pieces)};
    std::string token;
    while (in >> token) at[(token[2] - '1') * 8 + (token[1] - 'a')] = token[0];
    std::string fen;
    for (int rank = 7; rank >= 0; --rank) {
        int gap = 0;
        for (int file = 0; file < 8; ++file) {
            const char piece = at[rank * 8 + file];
            if (piece == 0) {
                ++gap;
                continue;
            }
            if (gap != 0) fen += static_cast<char>('0' + gap);
            gap = 0;
            fen += piece;
        }
        if (gap != 0) fen += static_cast<char>('0' + gap);
        if (rank != 0) fen += '/';
    }
    fen += side == bitboards::white ? " w - - 0 1" : " b - - 0 1";
    return fen;
}

void set_position(std::string_view pieces, color side) {
    castle_flags_t flags = 0;
    bitboards::init_boards(fen_of(pieces, side), flags);
    hash::make_z_i(side);
}

class MateTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        bitboards::start_up();
        movegen_test::set_position(bitboards::start_fen);
    }
    void TearDown() override { platform::disarm_deadline(); }
};

struct mate_case {
    const char* name;
    const char* pieces;
    color side;
    bool mated;
    std::uint64_t trials;
    std::int32_t ep_square = no_square;
    bool quiescence = false;
    castle_flags_t castle_flags = 0;
};

// Trial counts worked out by hand from the order: kinds pawn, knight,
// bishop, rook, queen, king; from squares ascending; per square its captures
// then its quiet moves, each ascending (a1 = 0 ... h8 = 63).
const mate_case mate_cases[] = {
    // Not in check: no trial, whatever the moves.
    {"white stalemate", "Ka1 kc2 qb3", 1, false, 0},
    {"black stalemate", "ka8 Kc7 Qb6", -1, false, 0},
    // g2g3 g2g4 h2h3 h2h4 Kg1.
    {"white back rank", "Kh1 Pg2 Ph2 ka8 re1", 1, true, 5},
    // g7g5 g7g6 h7h5 h7h6 Kg8; side 0 is Black.
    {"black back rank", "kh8 pg7 ph7 Ka1 Re8", -1, true, 5},
    {"black back rank, side 0", "kh8 pg7 ph7 Ka1 Re8", 0, true, 5},
    // Pawns 4, rook g1 a1..f1 6, king nothing.
    {"white smothered", "Kh1 Rg1 Pg2 Ph2 nf2 ka8", 1, true, 10},
    {"black smothered", "kh8 rg8 pg7 ph7 Nf7 Ka1", -1, true, 10},
    // Pawns 4; knight d3: xe1 xf2 then c1 b2 b4 f4 c5 e5; Kg1.
    {"white double check mate", "Kh1 Pg2 Ph2 Nd3 re1 nf2 ka8", 1, true, 13},
    {"black double check mate", "kh8 pg7 ph7 nd6 Re8 Nf7 Ka1", -1, true, 13},
    // h2 2, knight 8, then Kg1 (rejected) and Kg2.
    {"white double check escape", "Kh1 Ph2 Nd3 re1 nf2 ka8", 1, false, 12},
    // h7 2, knight 8, then Kg7 at once (g7 is the king's lowest target).
    {"black double check escape", "kh8 ph7 nd6 Re8 Nf7 Ka1", -1, false, 11},
    // a2a3 a2a4 h2h3 h2h4, then Kd1.
    {"white escape by the king", "Ke1 Pa2 Ph2 kh8 re8", 1, false, 5},
    // a7a5 a7a6 h7h5 h7h6, then Kd7.
    {"black escape by the king", "ke8 pa7 ph7 Kh1 Re1", -1, false, 5},
    {"white quiet king escape in quiescence", "Ke1 Pa2 Ph2 kh8 re8", 1, false, 5, no_square, true},
    // Pawns 4, then Nxe1.
    {"white escape by capture", "Kh1 Pg2 Ph2 Nd3 re1 ka8", 1, false, 5},
    {"black escape by capture", "kh8 pg7 ph7 nd6 Re8 Ka1", -1, false, 5},
    // Pawns 4, then Ne1 (the knight's lowest target) blocks.
    {"white escape by interposing", "Kh1 Pg2 Ph2 Nf3 ra1 ka8", 1, false, 5},
    // Pawns 4, knight f6: e4 g4 d5 h5 d7, then e8 blocks.
    {"black escape by interposing", "kh8 pg7 ph7 nf6 Ra8 Ka1", -1, false, 10},
    // Nb1: d2 a3 c3 rejected, Ng1-e2 blocks.
    {"white knights", "Ke1 Nb1 Ng1 kh8 re8", 1, false, 4},
    // Nb8: a6 c6 d7; Ng8: f6 h6, then e7 blocks.
    {"black knights", "ke8 nb8 ng8 Kh1 Re1", -1, false, 6},
    // Ra3: a1 a2 b3 .. g3, then h3 blocks.
    {"white rook blocks", "Kh1 Ra3 kb8 rh8", 1, false, 9},
    // Ra6: a1 a2 a3 a4 a5 b6 .. g6, then h6 blocks.
    {"black rook blocks", "kh8 ra6 Kb1 Rh1", -1, false, 12},
    {"white rook capture first", "Kh1 Rc7 ka8 rh7", 1, false, 1},
    // Rooks before queens: Rg3 g1 g2 a3 .. f3, then h3 blocks.
    {"white rook before queen", "Kh1 Rg3 Qg4 ka8 rh8", 1, false, 9},
    // g5g6, then Kh3 and Kh5, both still on the h-file.
    {"white king steps judged after the step", "Kh4 Pg3 Pg4 Pg5 ka8 rh8", 1, true, 3},
    // g4g3, then Kh4 and Kh6.
    {"black king steps judged after the step", "kh5 pg6 pg5 pg4 Ka1 Rh1", -1, true, 3},
    // d5xc6 en passant removes the checking pawn.
    {"white en passant escape", "Kb4 Pd5 ka6 pc5 ra1 rh3 nb2 nd7", 1, false, 1, 42},
    // Without the ep square: d5d6, Kxc5, then a3 b3 c3 a4 c4 a5 b5.
    {"white en passant missing", "Kb4 Pd5 ka6 pc5 ra1 rh3 nb2 nd7", 1, true, 9},
    {"black en passant escape", "kb5 pd4 Ka3 Pc4 Ra8 Rh6 Nb7 Nd2", -1, false, 1, 18},
    {"black en passant missing", "kb5 pd4 Ka3 Pc4 Ra8 Rh6 Nb7 Nd2", -1, true, 9},
    // b7xa8=Q takes the checking rook.
    {"white promotion capture", "Ka1 Pb7 kh8 ra8 nd2 bc1", 1, false, 1},
    // b7b8=Q, then Kb1 Ka2 Kb2.
    {"white promotion no help", "Ka1 Pb7 kh8 ra7 nd2 bc1", 1, true, 4},
    {"black promotion capture", "ka8 pb2 Kh1 Ra1 Nd7 Bc8", -1, false, 1},
    {"black promotion no help", "ka8 pb2 Kh1 Ra2 Nd7 Bc8", -1, true, 4},
    // c7c8=Q closes the eighth rank.
    {"white promotion blocks", "Ka8 Pc7 rh8 bd4 nd6 kh1", 1, false, 1},
    {"black promotion blocks", "ka1 pc2 Rh1 Bd5 Nd3 Kh8", -1, false, 1},
    // The rook that could take the knight or block the rank is pinned on the
    // g1-a7 diagonal: pawns 4, rook xe4 + 10 quiet, king f1 h1 f2.
    {"white pinned defender", "Kg1 Pg2 Ph2 Rd4 ra1 ba7 ne4 ka8", 1, true, 18},
    {"black pinned defender", "kg8 pg7 ph7 rd5 Ra8 Ba2 Ne5 Ka1", -1, true, 18},
    // O-O would land on a safe g1, but castling is never tried: f2 2,
    // knight e2 6, bishop d1 3, rook xh3 + f1 g1 h2, king f1.
    {"white castling never tried", "Ke1 Rh1 Bd1 Ne2 Pd2 Pf2 nd3 bh3 ka8", 1, true, 16, no_square,
     false, 0x0F},
    // Set-up position with Black's king en prise: Rxa7 is tried (and
    // rejected) like any capture, then b1 .. b6, c7 .. g7, and h7 blocks.
    {"white captures the king in a set-up position", "Kh1 Rb7 ka7 rh8", 1, false, 13},
    // No White king: a1 stands for it. Nd2 rejected, Na3 closes the a-file.
    {"white without a king", "Nb1 kh8 ra8", 1, false, 2},
    // No Black king: a1 stands for it. Na1 (still on the a-file), c1, d2,
    // d4 rejected, Na5 closes the a-file.
    {"black without a king", "nb3 Ra8 Kh1", -1, false, 5},
};

TEST_F(MateTest, VerdictAndTrialCountPerPosition) {
    for (const mate_case& c : mate_cases) {
        SCOPED_TRACE(c.name);
        set_position(c.pieces, c.side);
        move::search_node node;
        node.ep_square = c.ep_square;
        node.quiescence = c.quiescence;
        node.castle_flags = c.castle_flags;
        const position_image before = take_image();
        const std::uint64_t made_before = move::nb_moves_made;

        EXPECT_EQ(move::checkmated(node, c.side), c.mated);
        EXPECT_EQ(move::nb_moves_made - made_before, c.trials);
        EXPECT_TRUE(take_image() == before);
        EXPECT_EQ(node.ep_square, c.ep_square);
        EXPECT_EQ(node.castle_flags, c.castle_flags);
    }
}

// A legal move found after the deadline has passed leaves the iteration at
// the mate test's cancellation point, with the trial already taken back.
TEST_F(MateTest, ExpiredDeadlineLeavesAtTheLegalMove) {
    set_position("Ke1 Pa2 Ph2 kh8 re8", bitboards::white);
    const position_image before = take_image();
    const std::uint64_t made_before = move::nb_moves_made;
    platform::arm_deadline(std::chrono::hours(1));
    platform::testing::expire_deadline();

    EXPECT_THROW(move::checkmated(move::search_node{}, bitboards::white),
                 platform::deadline_expired);
    EXPECT_EQ(move::nb_moves_made - made_before, 5u);
    EXPECT_TRUE(take_image() == before);
}

// Neither the gate nor a run of trials without a legal move passes it.
TEST_F(MateTest, ExpiredDeadlineIgnoredWithoutLegalMove) {
    platform::arm_deadline(std::chrono::hours(1));
    platform::testing::expire_deadline();

    set_position("Kh1 Pg2 Ph2 ka8 re1", bitboards::white);
    EXPECT_TRUE(move::checkmated(move::search_node{}, bitboards::white));
    set_position("Ka1 kc2 qb3", bitboards::white);
    EXPECT_FALSE(move::checkmated(move::search_node{}, bitboards::white));
}

TEST_F(MateTest, TestOnlyModeReportsFirstLegalMoveOfTheKind) {
    // White in check from e8: the b1 knight never helps, the g1 knight does
    // at its first target e2 (b1: d2 a3 c3, then g1: e2).
    set_position("Ke1 Nb1 Ng1 kh8 re8", bitboards::white);
    const position_image before = take_image();
    const move::search_node node{};
    std::uint64_t made_before = move::nb_moves_made;
    EXPECT_FALSE(move::gen_moves_local_test_only(node, bitboards::set_mask_i[1], bitboards::knight,
                                                 bitboards::white));
    EXPECT_EQ(move::nb_moves_made - made_before, 3u);
    made_before = move::nb_moves_made;
    EXPECT_TRUE(move::gen_moves_local_test_only(node, bitboards::white_knights_i, bitboards::knight,
                                                bitboards::white));
    EXPECT_EQ(move::nb_moves_made - made_before, 4u);
    EXPECT_TRUE(take_image() == before);
}

TEST(NotCheckmated, FullName) {
    const move::not_checkmated error("move:391");
    EXPECT_STREQ(error.full_name(), "MOVE.NOT_CHECKMATED");
    EXPECT_EQ(error.message(), "move:391");
}

}  // namespace
