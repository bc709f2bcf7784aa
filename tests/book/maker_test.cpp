// The book maker end to end: games played with the engine's own make, saved,
// loaded into reset tables and looked up again position by position.
#include <gtest/gtest.h>

#include <sstream>

#include "board/bitboards.hpp"
#include "book/maker.hpp"
#include "book_fixture.hpp"
#include "eval/eval.hpp"
#include "hash/hash.hpp"
#include "move/game.hpp"

namespace {

using book_test::book_fixture;

class BookMaker : public book_fixture {
protected:
    static void SetUpTestSuite() {
        bitboards::start_up();
        eval::start_up();
        hash::start_up();
    }

    hashbook::maker_summary make(const std::string& games, hashbook::maker_options options = {}) {
        std::istringstream in(games);
        report_.str("");
        return hashbook::make_book(in, options, report_);
    }

    // The tables reset as in a fresh process, then loaded from the files.
    void save_and_reload() {
        hashbook::save_all(folder());
        hashbook::start_up_at(book_test::fixed_date);
        hashbook::load_all(folder());
    }

    // Plays moves ("e2e4 e7e5 ...") from the start position and asks the
    // book before each one and after the last; returns the answers.
    static std::vector<std::string> book_answers(const std::string& moves) {
        castle_flags_t flags = 0;
        const auto setup = bitboards::init_boards(bitboards::start_fen, flags);
        color side = setup.side;
        std::int32_t ep = setup.ep_square;
        std::vector<std::string> answers;
        std::istringstream in(moves);
        for (std::string m;;) {
            hash::make_z_i(side);
            answers.push_back(text(hashbook::get_book(side, flags, ep)));
            if (!(in >> m)) break;
            const auto r = move::really_do_move((m[1] - '1') * 8 + (m[0] - 'a'),
                                                (m[3] - '1') * 8 + (m[2] - 'a'), side, flags, ep);
            EXPECT_TRUE(r.legal) << m;
            flags = r.castle_flags;
            ep = r.ep_square;
            side = -side;
        }
        return answers;
    }

    static std::string text(move_pair m) {
        if (m.from < 0 || m.to < 0) return "none";
        return {static_cast<char>('a' + m.from % 8), static_cast<char>('1' + m.from / 8),
                static_cast<char>('a' + m.to % 8), static_cast<char>('1' + m.to / 8)};
    }

    std::ostringstream report_;
};

// One line with en passant and both castlings; the two longer games extend
// it, so every position has exactly one book move.
const std::string main_line =
    "e2e4 d7d5 e4e5 f7f5 e5f6 g8f6 g1f3 c8g4 f1e2 b8c6 e1g1 d8d7 d2d3 e8c8";

TEST_F(BookMaker, SavedBookAnswersEveryPositionOfItsGames) {
    const auto s = make("1-0 " + main_line + "\n" +
                        "0-1 " + main_line + " c1e3\n" +
                        "1/2-1/2 " + main_line + " c1e3 e7e5\n");
    EXPECT_EQ(s.games, 3);
    EXPECT_EQ(s.skipped, 0);
    EXPECT_EQ(s.positions, 16);
    EXPECT_EQ(report_.str(), "");
    save_and_reload();

    const std::string full = main_line + " c1e3 e7e5";
    std::vector<std::string> expected;
    std::istringstream in(full);
    for (std::string m; in >> m;) expected.push_back(m);
    expected.push_back("none");
    EXPECT_EQ(book_answers(full), expected);
}

TEST_F(BookMaker, LookupLogLinesOfFoundAndMissingPositions) {
    make("1-0 " + main_line + "\n0-1 " + main_line + "\n1/2-1/2 " + main_line + " c1e3\n");
    save_and_reload();
    const auto mark = log_mark();
    book_answers("e2e4");        // found at the start, found after e2e4
    book_answers("a2a3");        // found at the start, missing after a2a3
    EXPECT_EQ(log_since(mark), (std::vector<std::string>{
                                   "starting get book", "Found something", " 1 1 1", " 1 0", " 12 28",
                                   "starting get book", "Found something", " 1 1 1", " 1 0", " 51 35",
                                   "starting get book", "Found something", " 1 1 1", " 1 0", " 12 28",
                                   "starting get book"}));
}

TEST_F(BookMaker, FaultyLinesAreReportedAndSkipped) {
    const auto s = make(
        "1-0 e2e4 e7e5\n"
        "\n"
        "1-0 e2e4 e7e5 g1g3\n"                                 // a knight cannot go there
        "0-1 e2e4 e7e5 e1g1\n"                                 // castling through pieces
        "1-0 e2e4 e7e5 d1h5 b8c6 f1c4 g8f6 h5f7 e8f7\n"       // king into the bishop's check
        "1-0 e2e4 e7e5 i9\n"
        "1-0 e2e4 f7f5 e4f5 g7g6 f5g6 g8f6 g6h7 h8g8 h7g8n\n"  // only queen promotions
        "1-0 e2e4 e7e6 e4e5 d7d5 e5d6 f8d6 e1e2 e8e7 d2d3 e7f8 e2e1 f8e8 e1g1\n"  // rights lost
        "d2d4 e2e4 e7e5\n"                                      // no result: nothing is played
        "e2e4 e7e5\n"
        "1-1 e2e4 e7e5\n"
        "* e2e4 e7e5\n");
    EXPECT_EQ(s.games, 2);
    EXPECT_EQ(s.skipped, 9);
    EXPECT_EQ(report_.str(),
              "line 3: illegal move 3 \"g1g3\", line skipped\n"
              "line 4: illegal move 3 \"e1g1\", line skipped\n"
              "line 5: illegal move 8 \"e8f7\", line skipped\n"
              "line 6: cannot read move 3 \"i9\", line skipped\n"
              "line 7: cannot read move 9 \"h7g8n\", line skipped\n"
              "line 8: illegal move 13 \"e1g1\", line skipped\n"
              "line 9: no result \"d2d4\", line skipped\n"
              "line 10: no result \"e2e4\", line skipped\n"
              "line 11: no result \"1-1\", line skipped\n");
    EXPECT_EQ(s.positions, 2);
    save_and_reload();
    const auto mark = log_mark();
    EXPECT_EQ(book_answers("e2e4 e7e5"), (std::vector<std::string>{"e2e4", "e7e5", "none"}));
    EXPECT_EQ(log_since(mark)[2], " 1 1 0");  // only the two good games counted
}

TEST_F(BookMaker, QueenPromotionInEitherCase) {
    const std::string line = "e2e4 f7f5 e4f5 g7g6 f5g6 g8f6 g6h7 h8g8 h7g8";
    const auto s = make("1-0 " + line + "q b8c6\n1-0 " + line + "Q b8c6 g8g7\n");
    EXPECT_EQ(s.skipped, 0);
    save_and_reload();
    const auto answers = book_answers(line + " b8c6 g8g7");
    EXPECT_EQ(answers[8], "h7g8");
    EXPECT_EQ(answers[9], "b8c6");
    EXPECT_EQ(answers[10], "g8g7");  // the new queen moves on
}

TEST_F(BookMaker, ShareLeavesOutRareMovesAndCountsTranspositions) {
    std::string games;
    for (int i = 0; i < 10; ++i) games += "1-0 d2d4 g8f6 c2c4 e7e6 g1f3\n";
    for (int i = 0; i < 10; ++i) games += "0-1 c2c4 e7e6 d2d4 g8f6 b1c3\n";
    games += "1-0 a2a3 e7e5\n";
    hashbook::maker_options options;
    options.min_share = 0.1;
    const auto s = make(games, options);
    EXPECT_EQ(s.moves_left_out, 1);  // a2a3 from the start: 1 of 21
    save_and_reload();

    const auto mark = log_mark();
    for (int i = 0; i < 40; ++i) EXPECT_NE(book_answers("")[0], "a2a3");
    EXPECT_EQ(log_since(mark)[2], " 10 10 0");  // a game counts where its move is kept
    EXPECT_EQ(book_answers("a2a3")[1], "e7e5");  // the rare line's own replies stay
    // Both move orders reach one position, which keeps both continuations.
    const auto after = log_mark();
    const auto answer = book_answers("d2d4 g8f6 c2c4 e7e6")[4];
    EXPECT_TRUE(answer == "g1f3" || answer == "b1c3") << answer;
    const auto lines = log_since(after);
    EXPECT_EQ(lines[lines.size() - 3], " 10 10 0");
    EXPECT_EQ(lines[lines.size() - 2].substr(0, 3), " 2 ");
}

TEST_F(BookMaker, PliesLimitTakesOnlyTheStartOfEachGame) {
    hashbook::maker_options options;
    options.plies = 2;
    const auto s = make("1-0 e2e4 e7e5 g1f3 b8c6\n", options);
    EXPECT_EQ(s.positions, 2);
    save_and_reload();
    EXPECT_EQ(book_answers("e2e4 e7e5"), (std::vector<std::string>{"e2e4", "e7e5", "none"}));
}

TEST_F(BookMaker, FullTableIsReportedAndNothingIsWrittenPastIt) {
    for (std::int32_t i = 0; i < hashbook::record_count; ++i)
        hashbook::put_book((static_cast<std::uint64_t>(i % hashbook::chain_count) << 48) |
                               static_cast<std::uint64_t>(i),
                           1, 2, '1');
    const auto s = make("1-0 e2e4 e7e5\n");
    EXPECT_EQ(s.not_added, 2);
    EXPECT_EQ(s.positions, hashbook::record_count);
    EXPECT_EQ(report_.str(), "book full (130000 positions): further positions are not added\n");
}

// Games whose reading fails part way: the lines before the failure are
// played, but the summary tells that the input was not read to its end.
class failing_input : public std::streambuf {
public:
    explicit failing_input(std::string text) : text_(std::move(text)) {
        setg(text_.data(), text_.data(), text_.data() + text_.size());
    }

protected:
    int_type underflow() override { throw std::ios_base::failure("read failed"); }

private:
    std::string text_;
};

TEST_F(BookMaker, ReadErrorIsNotTakenForTheEndOfInput) {
    const auto whole = make("1-0 e2e4 e7e5\n");
    EXPECT_TRUE(whole.read_to_end);
    EXPECT_EQ(whole.read_failure, "");
    failing_input broken("1-0 e2e4 e7e5\n1-0 d2");
    std::istream in(&broken);
    const auto part = hashbook::make_book(in, {}, report_);
    EXPECT_FALSE(part.read_to_end);
    EXPECT_EQ(part.read_failure, "read failed");
    EXPECT_EQ(part.games, 1);
    EXPECT_EQ(in.exceptions(), std::ios::goodbit);  // the caller's stream as it was set
}

}  // namespace
