// The search node as a whole: mates for both colours, stalemate as a draw,
// the exact root log lines of small hand-worked searches, the transposition
// table across searches (exact hits, hash moves, age byte), the root time
// test and the iteration deadline, and the agreed repairs (repetition at the
// root, hash moves that no longer fit, key-history and ply bounds, wrapping
// counters), each also run under the sanitizers.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <stdlib.h>  // mkdtemp
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "board/bitboards.hpp"
#include "eval/eval.hpp"
#include "hash/hash.hpp"
#include "move/make.hpp"
#include "move/perft.hpp"
#include "move/search_fixture.hpp"
#include "move/search.hpp"
#include "platform/clock.hpp"
#include "platform/deadline.hpp"
#include "protocol/log.hpp"
#include "protocol/state.hpp"

namespace {

constexpr std::int32_t inf = infinite_score;

square sq(std::string_view name) { return (name[1] - '1') * 8 + (name[0] - 'a'); }

using movegen_test::position_image;
using movegen_test::take_image;

struct outcome {
    std::int32_t score;
    square from;
    square to;
};

class SearchTest : public search_test::LoggedSearchTest {
protected:
    void SetUp() override {
        LoggedSearchTest::SetUp();
        hash::mark_all_empty();
        bitboards::start_up();
        bitboards::movenum = 0;
        bitboards::first_ply = 0;
        zero_statistics();
        move::move_from = no_square;
        move::move_to = no_square;
    }

    void TearDown() override {
        platform::disarm_deadline();
        LoggedSearchTest::TearDown();
    }

    static void zero_statistics() {
        move::nb_pos = 0;
        move::nb_moves_made = 0;
        move::hash_hits = 0;
        move::max_prof = 0;
    }

    void set_position(std::string_view fen) {
        castle_flags_t flags = 0;
        setup_ = bitboards::init_boards(fen, flags);
        flags_ = flags;
        bitboards::init_masks();
        bitboards::init_attacks();
        hash::make_z_i(setup_.side);
    }

    // One root search as the driver makes it (statistics zeroed first).
    outcome search(std::int32_t depth, std::int32_t alpha = -inf, std::int32_t beta = inf) {
        zero_statistics();
        const std::int32_t score =
            move::gen_moves(alpha, beta, setup_.side, setup_.ep_square, flags_, 0, false, depth,
                            setup_.white_material, setup_.black_material);
        return {score, move::move_from, move::move_to};
    }

    // Deepens 10, 30, 50, ... with the full window until a mate score.
    outcome deepen_to_mate(std::int32_t max_depth, std::int32_t& mate_depth) {
        outcome last{};
        for (std::int32_t depth = 10; depth <= max_depth; depth += 20) {
            move::move_from = no_square;
            move::move_to = no_square;
            last = search(depth);
            if (last.score == mate_score || last.score == -mate_score) {
                mate_depth = depth;
                return last;
            }
        }
        mate_depth = -1;
        return last;
    }

    bitboards::board_setup setup_{};
    castle_flags_t flags_ = 0;
};

// ------------------------------------------------------------------ mates

struct mate_case {
    const char* name;
    const char* fen;
    const char* from;
    const char* to;
    std::int32_t score;
    std::int32_t found_at;  // first depth of the deepening that returns the mate
};

// The mates in two have a quiet first move; the mating check is searched in
// the quiescence of the first iteration (checking moves are part of it).
constexpr std::array<mate_case, 6> mate_cases = {{
    {"white queen mates in one", "k7/8/1K6/8/8/8/8/2Q5 w - - 0 1", "c1", "c8", mate_score, 10},
    {"black queen mates in one", "2q5/8/8/8/8/1k6/8/K7 b - - 0 1", "c8", "c1", -mate_score, 10},
    {"white mates in two", "k7/8/2K5/8/8/8/8/1R6 w - - 0 1", "c6", "c7", mate_score, 10},
    {"black mates in two", "1r6/8/8/8/8/2k5/8/K7 b - - 0 1", "c3", "c2", -mate_score, 10},
    {"white promotes with mate", "k7/2P5/1K6/8/8/8/8/8 w - - 0 1", "c7", "c8", mate_score, 10},
    {"black promotes with mate", "8/8/8/8/8/1k6/2p5/K7 b - - 0 1", "c2", "c1", -mate_score, 10},
}};

TEST_F(SearchTest, FindsEachMateWithItsMoveAndLeavesThePosition) {
    for (const mate_case& c : mate_cases) {
        SCOPED_TRACE(c.name);
        hash::mark_all_empty();
        set_position(c.fen);
        const position_image before = take_image();
        std::int32_t depth = 0;
        const outcome found = deepen_to_mate(50, depth);
        EXPECT_EQ(found.score, c.score);
        EXPECT_EQ(depth, c.found_at);
        EXPECT_EQ(found.from, sq(c.from));
        EXPECT_EQ(found.to, sq(c.to));
        EXPECT_TRUE(take_image() == before);
    }
}

TEST_F(SearchTest, MateInTwoHoldsAtEveryDepth) {
    // Deeper searches (hash moves from the earlier ones included) keep the
    // same mate: Kc7 forces Ka7, then Ra1 mates.
    set_position("k7/8/2K5/8/8/8/8/1R6 w - - 0 1");
    for (std::int32_t depth = 10; depth <= 50; depth += 20) {
        SCOPED_TRACE(depth);
        const outcome found = search(depth);
        EXPECT_EQ(found.score, mate_score);
        EXPECT_EQ(found.from, sq("c6"));
        EXPECT_EQ(found.to, sq("c7"));
    }
}

TEST_F(SearchTest, PrefersTheMateToEveryStalemate) {
    // Qc7, Qb1 and Qb2 stalemate the black king; only Qc8 mates.
    set_position("k7/8/1K6/8/8/8/8/2Q5 w - - 0 1");
    for (std::int32_t depth = 10; depth <= 30; depth += 20) {
        const outcome found = search(depth);
        EXPECT_EQ(found.score, mate_score);
        EXPECT_EQ(found.from, sq("c1"));
        EXPECT_EQ(found.to, sq("c8"));
    }
}

TEST_F(SearchTest, CheckmatedRootReturnsTheMateScoreWithoutALine) {
    struct mated {
        const char* fen;
        std::int32_t score;
    };
    for (const mated m : {mated{"k1Q5/8/1K6/8/8/8/8/8 b - - 0 1", mate_score},
                          mated{"8/8/8/8/8/1k6/8/K1q5 w - - 0 1", -mate_score}}) {
        SCOPED_TRACE(m.fen);
        set_position(m.fen);
        move::move_from = 5;
        move::move_to = 6;
        const outcome found = search(10);
        EXPECT_EQ(found.score, m.score);
        EXPECT_EQ(found.from, 5);
        EXPECT_EQ(found.to, 6);
        EXPECT_EQ(move::nb_pos, 1);
    }
    EXPECT_TRUE(log_lines().empty());
}

// Stalemate scores 0 for either side, at the root and deeper.
TEST_F(SearchTest, StalemateIsADraw) {
    for (const char* fen : {"k7/8/1Q6/8/8/8/8/K7 b - - 0 1", "K7/8/1q6/8/8/8/8/k7 w - - 0 1"}) {
        SCOPED_TRACE(fen);
        set_position(fen);
        const outcome found = search(10);
        EXPECT_EQ(found.score, 0);
        EXPECT_EQ(found.from, no_square);
        EXPECT_EQ(found.to, no_square);
    }
    // Deeper in the tree: Black to move can stalemate White (Qb6) or give
    // a harmless check; White is a queen down, so the draw is Black's worst
    // result and the search must not rate it as a win for Black.
    set_position("K7/8/8/1q6/8/8/8/k7 b - - 0 1");
    const outcome found = search(10);
    EXPECT_LT(found.score, -100);
    EXPECT_FALSE(found.from == sq("b5") && found.to == sq("b6"));
}

// ------------------------------------------------------------------ root log lines

// Kings only: every evaluation is 0 (no material, no mobility, both sides
// without rights), so the tree of a depth-10 search is worked out by hand:
// White's a1 king has b1, a2, b2; after each, Black's h8 king has g7, h7, g8
// (ascending squares); the grandchildren are quiescence nodes that stand pat
// at 0 and try (and reject) every quiet king move unless the window is shut.
TEST_F(SearchTest, RootLinesOfASmallSearch) {
    set_position("7k/8/8/8/8/8/8/K7 w - - 0 1");
    const outcome found = search(10);
    EXPECT_EQ(found.score, 0);
    EXPECT_EQ(found.from, 0);
    EXPECT_EQ(found.to, 1);
    const std::vector<std::string> expected = {
        " 1 3 0",                    // slot 0 + 3 quiet moves, no bad capture
        " 0 1 0-32767 32767 0 5",    // Kb1: child + g7 (5 makes) + h7, g8 shut at once
        " 0 8 0 0 32767 0 7",        // Ka2: g7 (5 makes) refutes at 0
        " 0 9 0 0 32767 0 9",        // Kb2: g7 (8 makes) refutes at 0
        " 9 26 0 2",                 // 3 + 3 + 5 + 1 + 5 + 1 + 8 makes
    };
    EXPECT_EQ(log_lines(), expected);

    // The same search again: the root's exact entry ends it at once.
    const outcome again = search(10);
    EXPECT_EQ(again.score, 0);
    EXPECT_EQ(again.from, 0);
    EXPECT_EQ(again.to, 1);
    EXPECT_EQ(move::nb_pos, 1);
    EXPECT_EQ(move::hash_hits, 1);
    EXPECT_EQ(log_lines(), expected);
}

// The same position two plies later (a new age byte, so no exact hit): the
// root and every child first try their stored move. Worked by hand from the
// entries of the first search: the root's hash move Kb1 leads to C1, whose
// stored g7 is tried first (G11 stands pat at 0 and rejects 5 quiet moves);
// C1 then generates, blanks g7, and h7, g8 shut at once. The root generates,
// blanks b1, and a2, b2 are each refuted by their stored g7 at 0. Makes:
// 1 + 1 + 5 + 2 (C1's loop) + 1 + 1 + 5 (Ka2) + 1 + 1 + 8 (Kb2) = 26; every
// node finds its key: 9 hits.
TEST_F(SearchTest, HashMoveLineAfterANewAge) {
    set_position("7k/8/8/8/8/8/8/K7 w - - 0 1");
    search(10);
    const std::size_t first_new = log_lines().size();
    bitboards::movenum = 2;
    bitboards::first_ply = 2;
    const outcome found = search(10);
    EXPECT_EQ(found.score, 0);
    EXPECT_EQ(found.from, 0);
    EXPECT_EQ(found.to, 1);
    const std::vector<std::string> all = log_lines();
    ASSERT_GE(all.size(), first_new);
    const std::vector<std::string> lines(all.begin() + static_cast<std::ptrdiff_t>(first_new),
                                         all.end());
    const std::vector<std::string> expected = {
        " 0 1-32767 32767 0 5",  // hash move Kb1 searched before generation
        " 1 3 0",                // the root's lists
        " 0 8 0 0 32767 0 7",    // Ka2
        " 0 9 0 0 32767 0 9",    // Kb2
        " 9 26 9 2",
    };
    EXPECT_EQ(lines, expected);
}

// ------------------------------------------------------------------ time and deadline

TEST_F(SearchTest, RootTimeTestEndsThinkingBeforeTheFirstEntry) {
    set_position("7k/8/8/8/8/8/8/K7 w - - 0 1");
    const position_image before = take_image();
    xboard::xt1 = 0;
    xboard::xt3 = 0;
    xboard::start_time = platform::wall_now() - std::chrono::seconds(10);
    try {
        search(10);
        FAIL() << "no end_thinking";
    } catch (const move::end_thinking& e) {
        EXPECT_EQ(e.message(), "move:732");
    }
    EXPECT_EQ(move::move_from, no_square);
    EXPECT_TRUE(take_image() == before);
    EXPECT_EQ(log_lines(), std::vector<std::string>{" 1 3 0"});
}

TEST_F(SearchTest, RootTimeTestAlsoPrecedesTheBlankedCopyOfTheHashMove) {
    // White's only listed move is Kb1 (b1 is attacked by the bishop; Kxb2
    // is an illegal capture and not listed). Stored as the root's move, it
    // is tried first and found illegal; ordering blanks its copy, and the
    // loop's one entry is that blank: the time test still comes before it.
    // The illegal move must not be left in the result channel.
    set_position("k7/1r6/8/8/4b3/p7/Pn6/K7 w - - 0 1");
    hash::store_to_table(-inf, inf, sq("a1"), sq("b1"), true, 10, 0);
    xboard::xt1 = 0;
    xboard::start_time = platform::wall_now() - std::chrono::seconds(10);
    EXPECT_THROW(search(10), move::end_thinking);
    EXPECT_EQ(move::move_from, no_square);
    EXPECT_EQ(move::move_to, no_square);
    EXPECT_EQ(log_lines(), std::vector<std::string>{" 1 1 0"});

    // With time to spare the root finds no legal move: a draw, no move.
    xboard::xt1 = 40;
    const outcome found = search(10);
    EXPECT_EQ(found.score, 0);
    EXPECT_EQ(found.from, no_square);
    EXPECT_EQ(found.to, no_square);
}

TEST_F(SearchTest, HashMoveIsSearchedEvenWhenTheTimeIsUp) {
    set_position("7k/8/8/8/8/8/8/K7 w - - 0 1");
    search(10);
    const std::size_t first_new = log_lines().size();
    bitboards::movenum = 2;
    bitboards::first_ply = 2;
    xboard::xt1 = 0;
    xboard::start_time = platform::wall_now() - std::chrono::seconds(10);
    move::move_from = no_square;
    move::move_to = no_square;
    EXPECT_THROW(search(10), move::end_thinking);
    EXPECT_EQ(move::move_from, 0);
    EXPECT_EQ(move::move_to, 1);
    const std::vector<std::string> all = log_lines();
    const std::vector<std::string> lines(all.begin() + static_cast<std::ptrdiff_t>(first_new),
                                         all.end());
    EXPECT_EQ(lines, (std::vector<std::string>{" 0 1-32767 32767 0 5", " 1 3 0"}));
}

TEST_F(SearchTest, ExpiredDeadlineLeavesRightAfterTheFirstRootLine) {
    set_position("7k/8/8/8/8/8/8/K7 w - - 0 1");
    platform::arm_deadline(std::chrono::milliseconds(10'000));
    platform::testing::expire_deadline();
    EXPECT_THROW(search(10), platform::deadline_expired);
    platform::disarm_deadline();
    EXPECT_EQ(log_lines(), std::vector<std::string>{" 1 3 0"});
    // Nothing was stored: the same search runs in full afterwards.
    search(10);
    EXPECT_EQ(move::hash_hits, 0);
    EXPECT_EQ(move::nb_pos, 9);
}

// ------------------------------------------------------------------ repairs

TEST_F(SearchTest, RootSearchesEvenWhenItsPositionStandsTwice) {
    set_position("7k/8/8/8/8/8/8/K7 w - - 0 1");
    bitboards::movenum = 4;
    bitboards::first_ply = 0;
    bitboards::plies[0] = bitboards::z_i;
    bitboards::plies[2] = bitboards::z_i;
    const outcome found = search(10);
    EXPECT_EQ(found.score, 0);
    EXPECT_EQ(found.from, 0);
    EXPECT_EQ(found.to, 1);
    EXPECT_EQ(log_lines().size(), 5u);
}

TEST_F(SearchTest, ChildThatStandsTwiceScoresADrawAtOnce) {
    // White is a queen up; after Qb7?? (a repeated position here) the
    // child returns 0 at once, so the root prefers any other move.
    set_position("7k/8/8/8/8/8/8/KQ6 w - - 0 1");
    move::search_node scratch;
    scratch.ep_square = no_square;
    const move_result made = move::do_move(scratch, sq("b1"), sq("b7"), bitboards::white, false);
    const std::uint64_t repeated = bitboards::z_i;
    move::undo_move(scratch, sq("b1"), sq("b7"), bitboards::white, made.captured, made.promoted);
    bitboards::movenum = 4;
    bitboards::first_ply = 0;
    bitboards::plies[1] = repeated;
    bitboards::plies[3] = repeated;
    const outcome found = search(10);
    EXPECT_GT(found.score, 800);
    EXPECT_FALSE(found.from == sq("b1") && found.to == sq("b7"));
    // The root-move line of Qb7: child score 0, one node after the line before.
    const auto last_number = [](const std::string& line) {
        return std::stoi(line.substr(line.find_last_of(" -")));
    };
    const std::vector<std::string> lines = log_lines();
    bool seen = false;
    for (std::size_t k = 2; k < lines.size(); ++k) {
        if (lines[k].rfind(" 1 49 0", 0) != 0) continue;
        seen = true;
        EXPECT_NE(lines[k].find(" 32767 0 "), std::string::npos) << lines[k];
        EXPECT_EQ(last_number(lines[k]), last_number(lines[k - 1]) + 1) << lines[k];
    }
    EXPECT_TRUE(seen);
}

struct stale_move_case {
    const char* name;
    const char* fen;
    const char* from;
    const char* to;
};

// Stored moves that are no move of the node: the key leaves out the castling
// rights and the en-passant square, and a key can meet another position.
constexpr std::array<stale_move_case, 4> stale_moves = {{
    {"castling without the right", "r3k2r/8/8/8/8/8/8/R3K2R w - - 0 1", "e1", "g1"},
    {"en passant without its square", "4k3/8/8/3pP3/8/8/8/4K3 w - - 0 1", "e5", "d6"},
    {"no piece on the from square", "7k/8/8/8/8/8/8/K7 w - - 0 1", "e2", "e4"},
    {"the opponent's piece", "4k3/4p3/8/8/8/8/8/4K3 w - - 0 1", "e7", "e5"},
}};

TEST_F(SearchTest, StoredMoveThatNoLongerFitsIsNeverTried) {
    for (const stale_move_case& c : stale_moves) {
        SCOPED_TRACE(c.name);
        hash::mark_all_empty();
        set_position(c.fen);
        const position_image before = take_image();
        const std::size_t first_new = log_lines().size();
        // A bound (not an exact score) with the stale move, as a search would store it.
        hash::store_to_table(-inf, inf, sq(c.from), sq(c.to), true, 10, 0);
        move::move_from = no_square;
        const outcome found = search(10);
        EXPECT_GE(move::hash_hits, 1);
        EXPECT_FALSE(found.from == sq(c.from) && found.to == sq(c.to));
        EXPECT_NE(found.from, no_square);
        EXPECT_TRUE(take_image() == before);
        const std::vector<std::string> all = log_lines();
        ASSERT_GT(all.size(), first_new);
        // The first line is the list-size line: no hash-move line.
        EXPECT_EQ(std::count(all[first_new].begin(), all[first_new].end(), ' '), 3)
            << all[first_new];
    }
}

TEST_F(SearchTest, RootIgnoresAnExactEntryWhoseMoveNoLongerFits) {
    set_position("r3k2r/8/8/8/8/8/8/R3K2R w - - 0 1");
    hash::store_to_table(5, 5, sq("e1"), sq("g1"), true, 10, 0);
    const outcome found = search(10);
    EXPECT_GT(move::nb_pos, 1);
    EXPECT_FALSE(found.from == sq("e1") && found.to == sq("g1"));
}

TEST_F(SearchTest, HashMoveOfAPinnedPieceIsDropped) {
    // The bishop on e2 is pinned by the rook on e8: e2d3 fits the board but
    // leaves the king attacked; it must not become the root's move.
    set_position("4r2k/8/8/8/8/8/4B3/4K3 w - - 0 1");
    const outcome plain = search(10);
    const std::int32_t plain_nodes = move::nb_pos;
    const std::uint64_t plain_makes = move::nb_moves_made;
    const std::int32_t plain_hits = move::hash_hits;
    const std::vector<std::string> plain_lines = log_lines();

    hash::mark_all_empty();
    hash::store_to_table(-inf, inf, sq("e2"), sq("d3"), true, 10, 0);
    const outcome found = search(10);
    EXPECT_NE(found.from, no_square);
    EXPECT_FALSE(found.from == sq("e2") && found.to == sq("d3"));
    // The trial's make is the only extra one: ordering still blanks the
    // move's copy among the generated quiet moves, so the loop does not
    // make it again. Everything else is as without the stored move.
    EXPECT_EQ(found.score, plain.score);
    EXPECT_EQ(found.from, plain.from);
    EXPECT_EQ(found.to, plain.to);
    EXPECT_EQ(move::nb_pos, plain_nodes);
    EXPECT_EQ(move::nb_moves_made, plain_makes);
    EXPECT_EQ(move::hash_hits, plain_hits + 1);
    const std::vector<std::string> all = log_lines();
    ASSERT_EQ(all.size(), 2 * plain_lines.size());
    // No hash-move line: the same lines as the plain search.
    EXPECT_EQ(std::vector<std::string>(all.begin() + static_cast<std::ptrdiff_t>(plain_lines.size()),
                                       all.end() - 1),
              std::vector<std::string>(plain_lines.begin(), plain_lines.end() - 1));
}

TEST_F(SearchTest, NodeAtThePlyLimitReturnsTheEvaluationAndStoresNothing) {
    set_position("3k4/8/8/8/8/8/8/QQQK4 w - - 0 1");
    const hash::tt_entry entry_before = hash::get_from_table();
    for (const std::int32_t ply : {move::max_search_ply, move::max_search_ply + 1, 1000}) {
        SCOPED_TRACE(ply);
        bitboards::start_up();
        const std::int32_t score =
            move::gen_moves(-inf, inf, setup_.side, no_square, 0, ply, false, 50,
                            setup_.white_material, setup_.black_material);
        EXPECT_EQ(score, eval::valeur(setup_.white_material, setup_.black_material, 0));
        // The node's key goes into the history only where the history has room.
        for (std::int32_t i = 0; i < bitboards::key_history_size; ++i) {
            EXPECT_EQ(bitboards::plies[i], i == ply ? bitboards::z_i : 0u) << i;
        }
    }
    const hash::tt_entry entry_after = hash::get_from_table();
    EXPECT_EQ(entry_after.fields, entry_before.fields);
    EXPECT_EQ(entry_after.key_low, entry_before.key_low);
}

// Three queens against a bare king: checks cost no depth, so lines run on;
// they end at the ply limit when the search starts close to it, and they
// would run the key history past its end from a late move number.
TEST_F(SearchTest, LongCheckSequencesStayWithinTheBounds) {
    set_position("3k4/8/8/8/8/8/8/QQQK4 w - - 0 1");
    const position_image before = take_image();
    move::gen_moves(-inf, inf, setup_.side, no_square, 0, move::max_search_ply - 2, false, 10,
                    setup_.white_material, setup_.black_material);
    EXPECT_EQ(move::max_prof, move::max_search_ply);
    EXPECT_TRUE(take_image() == before);

    for (const std::int32_t movenum : {498, 500, 700}) {
        SCOPED_TRACE(movenum);
        hash::mark_all_empty();
        bitboards::movenum = movenum;
        bitboards::first_ply = movenum - 4;
        const outcome found = search(10);
        EXPECT_EQ(found.score, mate_score);
        EXPECT_NE(found.from, no_square);
        EXPECT_TRUE(take_image() == before);
    }
}

TEST_F(SearchTest, CountersWrapAround) {
    set_position("7k/8/8/8/8/8/8/K7 w - - 0 1");
    search(10);  // fills the table: the next search hits
    bitboards::movenum = 2;
    bitboards::first_ply = 2;
    move::nb_pos = std::numeric_limits<std::int32_t>::max();
    move::hash_hits = std::numeric_limits<std::int32_t>::max();
    move::nb_moves_made = std::numeric_limits<std::uint64_t>::max();
    move::gen_moves(-inf, inf, setup_.side, no_square, 0, 0, false, 10, 0, 0);
    EXPECT_EQ(move::nb_pos, std::numeric_limits<std::int32_t>::min() + 8);
    EXPECT_EQ(move::hash_hits, std::numeric_limits<std::int32_t>::min() + 8);
    EXPECT_EQ(log_lines().back(), "-2147483640 25-2147483640 2");
}

TEST_F(SearchTest, AgeIsTheLowByteOfTheMoveCounter) {
    set_position("7k/8/8/8/8/8/8/K7 w - - 0 1");
    bitboards::movenum = 300;
    bitboards::first_ply = 300;
    search(10);
    EXPECT_EQ(hash::unpack(hash::get_from_table().fields).movenum, 300 - 256);
    const outcome again = search(10);  // exact hit: stored age 44 is this move's
    EXPECT_EQ(move::nb_pos, 1);
    EXPECT_EQ(again.from, 0);
    EXPECT_EQ(again.to, 1);
}

}  // namespace
