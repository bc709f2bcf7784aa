// Steps of the search node taken one at a time: the ordering of the merged
// move list (against a literal bubble sort), the removal of the hash move's
// copy, the check that a stored move fits the node, and the root time test
// with its rounding of elapsed time.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "board/bitboards.hpp"
#include "move/generate.hpp"
#include "move/make.hpp"
#include "move/perft.hpp"
#include "move/search.hpp"
#include "platform/clock.hpp"
#include "protocol/state.hpp"

namespace {

using move::search_steps::hash_move_fits;
using move::search_steps::order_moves;

square sq(std::string_view name) { return (name[1] - '1') * 8 + (name[0] - 'a'); }

void fill(move_list& list, const std::vector<move_entry>& entries, bool keep_slot0 = false) {
    list.count = keep_slot0 ? 1 : 0;
    for (const move_entry& e : entries) list.entries[list.count++] = e;
}

std::vector<move_entry> contents(const move_list& list, int first) {
    return {list.entries.begin() + first, list.entries.begin() + list.count};
}

bool same(const std::vector<move_entry>& a, const std::vector<move_entry>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].from != b[i].from || a[i].to != b[i].to || a[i].score != b[i].score) return false;
    }
    return true;
}

// The sort exactly as described for the node: passes i = 1..n-2, pairs
// j = 1..n-1-i, swap when the left score is strictly smaller.
void bubble_sort(std::vector<move_entry>& slots) {
    const int n = static_cast<int>(slots.size());
    for (int i = 1; i <= n - 2; ++i) {
        for (int j = 1; j <= n - 1 - i; ++j) {
            if (slots[j].score < slots[j + 1].score) std::swap(slots[j], slots[j + 1]);
        }
    }
}

TEST(SearchOrdering, SortsGoodMovesStablyThenAppendsQuietAndBad) {
    move::search_node node;
    fill(node.good_list, {{1, 10, 0}, {2, 20, 500}, {3, 30, 0}}, true);
    fill(node.quiet_list, {{4, 40, 0}, {5, 50, 0}});
    fill(node.bad_list, {{6, 60, -200}, {7, 70, -800}});
    std::int32_t first = 1;
    order_moves(node, first, no_square, no_square);
    EXPECT_EQ(first, 1);
    EXPECT_TRUE(same(contents(node.good_list, 1), {{2, 20, 500},
                                                   {1, 10, 0},
                                                   {3, 30, 0},
                                                   {4, 40, 0},
                                                   {5, 50, 0},
                                                   {6, 60, -200},
                                                   {7, 70, -800}}));
}

TEST(SearchOrdering, MatchesTheBubbleSortOnRandomLists) {
    std::mt19937 random(12345);
    for (int round = 0; round < 300; ++round) {
        const int good_moves = static_cast<int>(random() % 40);
        std::vector<move_entry> slots = {{-7, -7, 0}};  // slot 0, never moved
        for (int k = 0; k < good_moves; ++k) {
            // Few distinct scores, so ties are common.
            slots.push_back({k, k + 1, static_cast<std::int32_t>(random() % 5) * 100});
        }
        move::search_node node;
        node.good_list.count = 0;
        for (const move_entry& e : slots) node.good_list.entries[node.good_list.count++] = e;
        node.quiet_list.count = 0;
        node.bad_list.count = 0;
        std::int32_t first = 1;
        order_moves(node, first, no_square, no_square);
        bubble_sort(slots);
        ASSERT_TRUE(same(contents(node.good_list, 0), slots)) << "round " << round;
    }
}

TEST(SearchOrdering, BlanksTheFirstCopyOfTheHashMove) {
    struct dedup_case {
        const char* name;
        square from, to;
        std::int32_t first_after;
        int blanked_index;  // -1 when none
    };
    const std::array<dedup_case, 4> cases = {{
        {"a good capture", 2, 20, 1, 1},
        {"a quiet move", 4, 40, 1, 3},
        {"a bad capture", 6, 60, 1, 5},
        {"no copy (castling in quiescence)", 4, 6, 0, -1},
    }};
    for (const dedup_case& c : cases) {
        SCOPED_TRACE(c.name);
        move::search_node node;
        fill(node.good_list, {{2, 20, 300}, {3, 30, 0}}, true);
        node.good_list.entries[0] = {c.from, c.to, 0};
        fill(node.quiet_list, {{4, 40, 0}, {4, 40, 0}});  // a repeated entry: only the first
        fill(node.bad_list, {{6, 60, -200}});
        std::int32_t first = 0;
        order_moves(node, first, c.from, c.to);
        EXPECT_EQ(first, c.first_after);
        for (int k = 1; k < node.good_list.count; ++k) {
            EXPECT_EQ(node.good_list.entries[k].from == no_square, k == c.blanked_index) << k;
        }
    }
}

TEST(SearchOrdering, HashMoveAloneIsLeftInSlotZero) {
    move::search_node node;
    fill(node.good_list, {}, true);
    node.good_list.entries[0] = {12, 28, 0};
    node.quiet_list.count = 0;
    node.bad_list.count = 0;
    std::int32_t first = 0;
    order_moves(node, first, 12, 28);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(node.good_list.count, 1);
}

// ------------------------------------------------------------------ hash move fits

struct fit_case {
    const char* fen;
    std::int32_t ep_square;
    castle_flags_t flags;  // used instead of the FEN's
    bool quiescence;
    const char* from;
    const char* to;
    bool fits;
};

constexpr const char* start = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
constexpr const char* start_black = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1";
constexpr const char* castles = "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1";
constexpr const char* castles_black = "r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1";
constexpr castle_flags_t all_rights = 0x0F;

const std::array<fit_case, 26> fit_cases = {{
    {start, -1, all_rights, false, "e2", "e4", true},
    {start, -1, all_rights, false, "e2", "e3", true},
    {start, -1, all_rights, false, "e2", "e5", false},
    {start, -1, all_rights, false, "e2", "d3", false},  // diagonal without capture
    {start, -1, all_rights, false, "g1", "f3", true},
    {start, -1, all_rights, false, "g1", "e2", false},  // own piece
    {start, -1, all_rights, false, "a1", "a3", false},  // blocked rook
    {start, -1, all_rights, false, "e3", "e4", false},  // empty from
    {start, -1, all_rights, false, "e7", "e5", false},  // the opponent's piece
    {start, -1, all_rights, false, "d1", "h5", false},  // blocked queen
    {start_black, -1, all_rights, false, "e7", "e5", true},
    {start_black, -1, all_rights, false, "b8", "c6", true},
    {castles, -1, all_rights, false, "e1", "g1", true},
    {castles, -1, all_rights, false, "e1", "c1", true},
    {castles, -1, 0x00, false, "e1", "g1", false},  // right gone
    {castles, -1, 0x02, false, "e1", "g1", false},
    {castles, -1, 0x02, false, "e1", "c1", true},
    {castles, -1, all_rights, true, "e1", "g1", false},  // no castling in quiescence
    {castles_black, -1, all_rights, false, "e8", "g8", true},
    {castles_black, -1, 0x08, false, "e8", "g8", false},
    {"r3kr2/8/8/8/8/8/8/R3K2R w KQ - 0 1", -1, 0x03, false, "e1", "g1", false},  // f1 attacked
    {"r3kr2/8/8/8/8/8/8/R3K2R w KQ - 0 1", -1, 0x03, false, "e1", "c1", true},
    {"r3k2r/8/8/8/8/8/8/R3K3 w KQkq - 0 1", -1, all_rights, false, "e1", "g1", false},  // no rook
    {"4k3/8/8/3pP3/8/8/8/4K3 w - - 0 1", 43, 0x00, false, "e5", "d6", true},  // en passant
    {"4k3/8/8/3pP3/8/8/8/4K3 w - - 0 1", -1, 0x00, false, "e5", "d6", false},
    {"4k3/8/8/3pP3/8/8/8/4K3 w - - 0 1", -1, 0x00, false, "e5", "d5", false},  // pawn blocked
}};

class SearchBoardSteps : public ::testing::Test {
protected:
    void set_position(const char* fen) { side_ = movegen_test::set_position(fen).side; }
    color side_ = bitboards::white;
};

TEST_F(SearchBoardSteps, AcceptsExactlyWhatTheNodeCouldGenerate) {
    for (const fit_case& c : fit_cases) {
        SCOPED_TRACE(std::string(c.fen) + " " + c.from + c.to);
        set_position(c.fen);
        move::search_node node;
        node.ep_square = c.ep_square;
        node.castle_flags = c.flags;
        node.quiescence = c.quiescence;
        EXPECT_EQ(hash_move_fits(node, sq(c.from), sq(c.to), side_), c.fits);
    }
}

TEST_F(SearchBoardSteps, RefusesSquaresOffTheBoard) {
    set_position(start);
    move::search_node node;
    for (const auto& [from, to] : std::array<std::pair<square, square>, 5>{
             {{-1, 12}, {12, -1}, {64, 12}, {12, 64}, {12, 12}}}) {
        EXPECT_FALSE(hash_move_fits(node, from, to, bitboards::white)) << from << " " << to;
    }
}

// ------------------------------------------------------------------ spared makes

// Against the make itself: a quiet move that the quick test says can give no
// check must be rejected by the make of a quiescence node. Positions along
// random games from set-ups rich in discovered checks, promotions and
// castling, for both sides.
TEST_F(SearchBoardSteps, QuietMoveThatCannotCheckIsRejectedByTheMake) {
    const std::array<const char*, 6> setups = {{
        "4k3/8/8/8/4N3/8/8/4R1K1 w - - 0 1",
        "7k/8/8/8/3N4/5Q2/1B6/K3R3 w - - 0 1",
        "r3k2r/1P4P1/8/3pP3/8/8/1p4p1/R3K2R w KQkq - 0 1",
        "r1bqkb1r/pppp1ppp/2n2n2/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w KQkq - 4 4",
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R b KQkq - 0 1",
        "3k4/8/8/8/8/8/8/QQQK4 b - - 0 1",
    }};
    std::mt19937 random(2024);
    long spared = 0;
    long checks = 0;
    for (const char* fen : setups) {
        set_position(fen);
        color side = side_;
        std::int32_t ep = no_square;
        castle_flags_t flags = 0x0F;
        for (int ply = 0; ply < 40; ++ply) {
            move::search_node node;
            movegen_test::start_node(node, ep, flags, true);
            move::gen_node_moves(node, side);
            for (int k = 0; k < node.quiet_list.count; ++k) {
                const move_entry m = node.quiet_list.entries[k];
                if (!move::search_steps::quiet_move_cannot_check(m.from, m.to, side)) continue;
                ++spared;
                const move_result made = move::do_move(node, m.from, m.to, side, false);
                move::undo_move(node, m.from, m.to, side, made.captured, made.promoted);
                ASSERT_FALSE(made.legal) << fen << " ply " << ply << " " << m.from << "-" << m.to;
            }
            // Play on with a random legal move of any kind (full-width rules).
            std::vector<move_entry> legal;
            movegen_test::start_node(node, ep, flags);
            move::gen_node_moves(node, side);
            for (const move_list* list : {&node.good_list, &node.bad_list, &node.quiet_list}) {
                for (int k = list == &node.good_list ? 1 : 0; k < list->count; ++k) {
                    const move_entry m = list->entries[k];
                    const move_result made = move::do_move(node, m.from, m.to, side, false);
                    if (made.legal) {
                        legal.push_back(m);
                        checks += move::is_in_check(-side) ? 1 : 0;
                    }
                    move::undo_move(node, m.from, m.to, side, made.captured, made.promoted);
                }
            }
            if (legal.empty()) break;
            const move_entry m = legal[random() % legal.size()];
            const move_result made = move::do_move(node, m.from, m.to, side, false);
            ep = made.ep_square;
            flags = made.castle_flags;
            side = -side;
        }
    }
    EXPECT_GT(spared, 1000);
    EXPECT_GT(checks, 100);
}

// A set-up with two kings of one colour: the make's own-king test looks at
// one of them only, so a quiet move of the other king next to the enemy king
// is accepted in a quiescence node (it attacks that king). The quick test
// must not spare it.
TEST_F(SearchBoardSteps, SecondKingNextToTheEnemyKingIsNotSpared) {
    struct two_kings {
        const char* fen;
        const char* from;
        const char* to;
    };
    for (const two_kings& c : std::array<two_kings, 2>{{
             {"4k3/8/4K3/8/8/8/8/K7 w - - 0 1", "e6", "e7"},  // White's test king is a1
             {"7k/8/8/8/8/4k3/8/4K3 b - - 0 1", "e3", "e2"},  // Black's test king is h8
         }}) {
        SCOPED_TRACE(c.fen);
        set_position(c.fen);
        move::search_node node;
        node.quiescence = true;
        const move_result made = move::do_move(node, sq(c.from), sq(c.to), side_, false);
        move::undo_move(node, sq(c.from), sq(c.to), side_, made.captured, made.promoted);
        ASSERT_TRUE(made.legal);
        EXPECT_FALSE(move::search_steps::quiet_move_cannot_check(sq(c.from), sq(c.to), side_));
    }
}

// ------------------------------------------------------------------ time

class SearchTimeTest : public ::testing::Test {
protected:
    void TearDown() override {
        xboard::xt1 = 0;
        xboard::xt3 = 0;
    }
    static void started_ago(std::chrono::milliseconds ago) {
        xboard::start_time = platform::wall_now() - ago;
    }
    static bool raises() {
        try {
            move::search_steps::root_time_test();
        } catch (const move::end_thinking& e) {
            EXPECT_EQ(e.message(), "move:732");
            EXPECT_STREQ(e.full_name(), "MOVE.END_THINKING");
            return true;
        }
        return false;
    }
};

TEST_F(SearchTimeTest, StopsOnlyWithoutAMoveCountAndPastHalfTheIncrement) {
    using std::chrono::milliseconds;
    struct time_case {
        std::int32_t xt1, xt3;
        milliseconds ago;
        bool raises;
    };
    const std::array<time_case, 8> cases = {{
        {40, 10, milliseconds(100'000), false},  // a move count: never
        {0, 10, milliseconds(5'300), false},     // 5 s is not past 5
        {0, 10, milliseconds(5'600), true},      // 6 s is
        {0, 5, milliseconds(2'300), false},      // limit 2
        {0, 5, milliseconds(2'600), true},
        {0, 0, milliseconds(0), false},          // before any level: limit 0
        {0, 1, milliseconds(700), true},
        {0, -3, milliseconds(0), true},          // limit -1
    }};
    for (const time_case& c : cases) {
        SCOPED_TRACE(std::to_string(c.xt1) + " " + std::to_string(c.xt3) + " " +
                     std::to_string(c.ago.count()));
        xboard::xt1 = c.xt1;
        xboard::xt3 = c.xt3;
        started_ago(c.ago);
        EXPECT_EQ(raises(), c.raises);
    }
}

}  // namespace
