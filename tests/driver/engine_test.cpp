// End-to-end sessions: the built engine runs in a temporary folder with a
// script on standard input; its standard output, log and exit status are
// checked.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <initializer_list>
#include <set>
#include <sstream>
#include <string>

#include "driver/engine_run.hpp"
#include "platform/fifo.hpp"

namespace {

using engine_run::outcome;
using engine_run::work_folder;

// Splits the text on newlines. A trailing newline adds no empty last line, but an empty line
// inside the text is kept, as the handshake test's first expected line shows.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Compares whole lines, so a log line that only begins with the text does not count.
bool log_has(const outcome& o, const std::string& line) {
    return std::find(o.log.begin(), o.log.end(), line) != o.log.end();
}

// Returns the whole log when it holds n lines or fewer. For example, a one-line log asked for 2
// lines gives that one line.
std::vector<std::string> last_log_lines(const outcome& o, std::size_t n) {
    const std::size_t from = o.log.size() > n ? o.log.size() - n : 0;
    return {o.log.begin() + static_cast<std::ptrdiff_t>(from), o.log.end()};
}

// The twenty legal first moves of each side, written out by hand.
const std::set<std::string> white_first_moves = {
    "a2a3", "a2a4", "b2b3", "b2b4", "c2c3", "c2c4", "d2d3", "d2d4", "e2e3", "e2e4",
    "f2f3", "f2f4", "g2g3", "g2g4", "h2h3", "h2h4", "b1a3", "b1c3", "g1f3", "g1h3"};
const std::set<std::string> black_first_moves = {
    "a7a6", "a7a5", "b7b6", "b7b5", "c7c6", "c7c5", "d7d6", "d7d5", "e7e6", "e7e5",
    "f7f6", "f7f5", "g7g6", "g7g5", "h7h6", "h7h5", "b8a6", "b8c6", "g8f6", "g8h6"};

// Returns the text after the first output line that begins with "move ". When no move was
// announced it returns an empty string, which no set of legal moves contains, so checks built on
// it fail.
std::string announced_move(const outcome& o) {
    for (const std::string& line : lines_of(o.out)) {
        if (line.rfind("move ", 0) == 0) return line.substr(5);
    }
    return "";
}

// Each test gets its own folder with an empty book, so the engine plays no book move unless a test
// writes a book itself.
class EngineSession : public ::testing::Test {
protected:
    work_folder folder;
    void SetUp() override { engine_run::make_empty_book(folder.path()); }
    outcome run(const std::string& script) { return engine_run::run(folder.path(), script); }
};

TEST_F(EngineSession, HandshakeThenUserMoveIsAnsweredWithALegalMove) {
    const outcome o = run("xboard\nprotover 2\nusermove e2e4\n");
    EXPECT_EQ(o.status, 0) << o.err;
    const auto out = lines_of(o.out);
    // The three lines are an empty line, the feature line sent after protover 2, and the engine's
    // move.
    ASSERT_EQ(out.size(), 3u) << o.out;
    EXPECT_EQ(out[0], "");
    EXPECT_EQ(out[1].rfind("feature ", 0), 0u);
    EXPECT_TRUE(black_first_moves.count(announced_move(o))) << o.out;
    // The driver's lines for the user move: White to move, engine Black.
    const auto at = std::find(o.log.begin(), o.log.end(), " 12 28");
    ASSERT_NE(at, o.log.end());
    EXPECT_EQ(*(at + 1), " 1-1FALSE");
    EXPECT_EQ(*(at + 2), " 1-1FALSE");
    EXPECT_TRUE(log_has(o, "res: 12 28 0"));
    EXPECT_TRUE(log_has(o, "End thinking"));
    // End of input ends the run through the Sortie exception, whose two lines close the log, and
    // the exit status is still 0.
    EXPECT_EQ(last_log_lines(o, 2), (std::vector<std::string>{"exception", "Sortie raised, exiting"}));
}

TEST_F(EngineSession, GoMakesTheEnginePlayWhite) {
    const outcome o = run("go\n");
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_TRUE(white_first_moves.count(announced_move(o))) << o.out;
    EXPECT_TRUE(log_has(o, " 1-1FALSE"));
    EXPECT_TRUE(log_has(o, " 1 1FALSE"));
}

TEST_F(EngineSession, ForceModePlaysBothSidesWithoutThinking) {
    const outcome o = run("force\nusermove e2e4\nusermove e7e5\n");
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.out, "");
    // As the exact log below shows, White's user move logs " 1-1TRUE" twice and Black's logs
    // "-1-1TRUE" twice, so two moves give two of each.
    EXPECT_EQ(std::count(o.log.begin(), o.log.end(), " 1-1TRUE"), 2);
    EXPECT_EQ(std::count(o.log.begin(), o.log.end(), "-1-1TRUE"), 2);
    EXPECT_FALSE(log_has(o, "End thinking"));
    // The position after both moves shows that each move was made on the board, even though no
    // thinking took place.
    EXPECT_TRUE(log_has(o, "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR"));
}

// The board picture of a position: ranks 8 to 1, a cell of two characters
// per square (the piece letter or ".", then a blank).
std::vector<std::string> picture(const std::vector<std::string>& ranks) {
    // Example: the rank "....P..." becomes ". . . . P . . . ", sixteen characters ending in a
    // blank.
    std::vector<std::string> lines;
    for (const std::string& rank : ranks) {
        std::string line;
        for (const char c : rank) {
            line += c;
            line += ' ';
        }
        lines.push_back(line);
    }
    return lines;
}

// Joins the parts in order, so the expected log can be written as text lines with board pictures
// between them.
std::vector<std::string> joined(std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> all;
    for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

TEST_F(EngineSession, ForceModeLogIsExact) {
    const outcome o = run("force\nusermove e2e4\nusermove e7e5\n");
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.err, "");
    // after_e4 appears after the second usermove because each user move logs the board as it stood
    // before that move. The FEN after the move comes later, following the res line.
    const auto after_e4 = picture({"rnbqkbnr", "pppppppp", "........", "........", "....P...",
                                   "........", "PPPP.PPP", "RNBQKBNR"});
    const auto start = picture({"rnbqkbnr", "pppppppp", "........", "........", "........",
                                "........", "PPPPPPPP", "RNBQKBNR"});
    // The log opens with "force" twice. Each user move then logs, in order: the command, its from
    // and to squares (e7e5 is 52 36), the side line twice, the board picture before the move, a
    // "res:" line with the same squares, " 0 0FALSE", and the FEN after the move. The two Sortie
    // lines end it.
    EXPECT_EQ(o.log, joined({{"force", "force", "usermove e2e4", " 12 28", " 1-1TRUE", " 1-1TRUE"},
                             start,
                             {"res: 12 28 0", " 0 0FALSE",
                              "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR", "usermove e7e5",
                              " 52 36", "-1-1TRUE", "-1-1TRUE"},
                             after_e4,
                             {"res: 52 36 0", " 0 0FALSE",
                              "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR", "exception",
                              "Sortie raised, exiting"}}));
}

TEST_F(EngineSession, SetUpLeavesNoMoveToAnnounce) {
    const std::string white_to_move = "setboard 4k3/8/8/8/8/8/4P3/4K3 w - - 0 1\n";
    const char* black_to_move = "setboard 4k3/4p3/8/8/8/8/8/4K3 b - - 0 1\n";
    const std::set<std::string> king_moves = {"e8d8", "e8f8", "e8d7", "e8e7", "e8f7"};
    // After the engine's move, a "setboard" outside force mode: the next
    // read announces nothing, not the reply of the game before.
    const outcome accepted = run("usermove e2e4\n" + white_to_move);
    EXPECT_EQ(accepted.status, 0) << accepted.err;
    const auto once = lines_of(accepted.out);
    ASSERT_EQ(once.size(), 1u) << accepted.out;
    EXPECT_TRUE(black_first_moves.count(once[0].substr(5))) << accepted.out;
    // The next move line is the engine's reply in the new position.
    const outcome replied = run("usermove e2e4\n" + white_to_move + "usermove e2e4\n");
    EXPECT_EQ(replied.status, 0) << replied.err;
    const auto out = lines_of(replied.out);
    ASSERT_EQ(out.size(), 2u) << replied.out;
    EXPECT_TRUE(black_first_moves.count(out[0].substr(5))) << replied.out;
    EXPECT_TRUE(king_moves.count(out[1].substr(5))) << replied.out;
    // A refused set-up leaves the game, but not the move, as it was.
    const outcome refused = run("usermove e2e4\nsetboard kK6/8/8/8/8/8/8/6r1 w - - 0 1\n");
    EXPECT_EQ(refused.status, 0) << refused.err;
    const auto refusal = lines_of(refused.out);
    ASSERT_EQ(refusal.size(), 2u) << refused.out;
    EXPECT_TRUE(black_first_moves.count(refusal[0].substr(5))) << refused.out;
    EXPECT_EQ(refusal[1], "Error (illegal position): setboard");
    // In force mode nothing is announced.
    const outcome forced = run("usermove e2e4\nforce\n" + white_to_move);
    // Only the reply to the first e2e4 is printed. The setboard given after force announces
    // nothing.
    EXPECT_EQ(lines_of(forced.out).size(), 1u) << forced.out;
    // Right after start-up nothing is held, so nothing is announced; with
    // Black to move the engine plays White and waits for Black's move.
    const outcome fresh = run(black_to_move);
    EXPECT_EQ(fresh.status, 0) << fresh.err;
    EXPECT_EQ(fresh.out, "");
    EXPECT_FALSE(log_has(fresh, "End thinking"));
    EXPECT_EQ(last_log_lines(fresh, 2), (std::vector<std::string>{"exception", "Sortie raised, exiting"}));
}

TEST_F(EngineSession, EndOfInputDuringTheFinalWaitEndsWithStatusOne) {
    // Black is mated; the engine has no move and waits for one line that
    // never comes. The "res:" line, never flushed by itself, still reaches
    // the log: every exit flushes and closes it.
    const outcome o = run("setboard k1Q5/8/1K6/8/8/8/8/8 b - - 0 1\ngo\n");
    // End of input during this wait ends the run with an error report and status 1. This differs
    // from quit or end of input at a command, which both give status 0.
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.out, "");
    EXPECT_EQ(o.err.rfind("\nraised ", 0), 0u) << o.err;
    ASSERT_FALSE(o.log.empty());
    EXPECT_EQ(o.log.back(), "res:-1-1 32766");
}

TEST_F(EngineSession, ClosedOutputPipeDoesNotKillTheEngine) {
    // The engine's status 0 comes from status.txt, because the pipeline's own status belongs to
    // the reader. The thinking and the normal closing lines still reach the log.
    const outcome o = engine_run::run_into_closed_pipe(folder.path(),
                                                       "xboard\nprotover 2\nusermove e2e4\n");
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_TRUE(log_has(o, "End thinking"));
    EXPECT_EQ(last_log_lines(o, 2), (std::vector<std::string>{"exception", "Sortie raised, exiting"}));
}

TEST_F(EngineSession, LogThatCannotBeWrittenIsReportedOnceAndEndsWithStatusOne) {
    const std::filesystem::path full_device = "/dev/full";
    if (!std::filesystem::exists(full_device)) GTEST_SKIP() << "no /dev/full";
    // The log file name is a link to /dev/full, where every write fails. read_lines gives no lines
    // for it because it is not a regular file.
    std::filesystem::create_symlink(full_device, folder.path() / "gorvinth_log.txt");
    const outcome o = run("xboard\nprotover 2\nusermove e2e4\nquit\n");
    // The move is still announced, but the exit status reports the failed log, and standard error
    // must hold the message exactly once.
    EXPECT_EQ(o.status, 1);
    EXPECT_TRUE(black_first_moves.count(announced_move(o))) << o.out;  // the game goes on
    EXPECT_EQ(o.err, "gorvinth_log.txt: a write failed; the engine plays on without its log\n");
}

TEST_F(EngineSession, ClosedStandardOutputKeepsRepliesOutOfTheLog) {
    // With descriptor 1 closed, POSIX gives the next opened file the lowest free number, 1. The
    // checks below require that no feature or move reply ends up in the log.
    const outcome o = engine_run::run_with_closed_stream(folder.path(),
                                                         "xboard\nprotover 2\nusermove e2e4\n", 1);
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_TRUE(log_has(o, "End thinking"));
    for (const std::string& line : o.log) {
        EXPECT_NE(line.rfind("feature ", 0), 0u) << line;
        EXPECT_NE(line.rfind("move ", 0), 0u) << line;
    }
    EXPECT_EQ(last_log_lines(o, 2), (std::vector<std::string>{"exception", "Sortie raised, exiting"}));
}

TEST_F(EngineSession, SetboardThenGoFindsTheMateAtOnce) {
    // White's queen goes from c1 to c8 and mates at once, with the king on b6 covering a7 and b7.
    const outcome o = run("setboard k7/8/1K6/8/8/8/8/2Q5 w - - 0 1\ngo\n");
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(announced_move(o), "c1c8") << o.out;
    EXPECT_FALSE(log_has(o, "Interrupted"));
}

TEST_F(EngineSession, EngineWithoutAMoveWaitsForOneLineAndEnds) {
    struct Case {
        const char* name;
        const char* fen;
        const char* res_line;
    };
    // Black has no legal move in either position. The res line records no move (-1 -1) and a
    // value: 32766 when mated and 0 when stalemated. In the stalemate the queen on c7 and the king
    // on b6 cover a7, b7 and b8, and the king on a8 is not in check.
    const Case cases[] = {
        {"mated", "k1Q5/8/1K6/8/8/8/8/8 b - - 0 1", "res:-1-1 32766"},
        {"stalemated", "k7/2Q5/1K6/8/8/8/8/8 b - - 0 1", "res:-1-1 0"},
    };
    for (const Case& c : cases) {
        // "anything" is the one line the engine waits for after finding no move. With it the run
        // ends with status 0, unlike the mated run without it, which ends with status 1.
        const outcome o = run(std::string("setboard ") + c.fen + "\ngo\nanything\n");
        EXPECT_EQ(o.status, 0) << c.name << o.err;
        EXPECT_EQ(o.out, "") << c.name;
        EXPECT_TRUE(log_has(o, c.res_line)) << c.name;
        ASSERT_FALSE(o.log.empty());
        EXPECT_EQ(o.log.back(), c.res_line) << c.name;
    }
}

TEST_F(EngineSession, ThinkingWithoutAMovePlaysALegalMove) {
    // A negative increment stops the root before its first move, in every
    // thinking: the engine must still answer every move.
    const outcome o = run("level 0 5 -2\nsetboard 4k3/8/8/8/8/8/4P3/4K3 w - - 0 1\ngo\n"
                          "usermove e8d7\nquit\n");
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(lines_of(o.out), (std::vector<std::string>{"move e2e3", "move e3e4"}));
    EXPECT_TRUE(log_has(o, "Move replaced:-1-1 12 20"));
    EXPECT_TRUE(log_has(o, "Move replaced:-1-1 20 28"));
}

TEST_F(EngineSession, DeepeningStopsAtTheDeepestIterationTheTableHolds) {
    // Stalemate is found at once at every depth, so no time rule ends the
    // thinking before the depth does ("level 0 5 1000": more than 500
    // seconds per iteration).
    const outcome o = run("level 0 5 1000\nsetboard k7/2Q5/1K6/8/8/8/8/8 b - - 0 1\ngo\nanything\n");
    EXPECT_EQ(o.status, 0) << o.err;
    std::vector<std::string> iterations;
    for (const std::string& line : o.log) {
        // Keeps the per-iteration lines such as "res: 10-1-1 0". The final "res:-1-1 0" line has
        // no blank after the colon, so it is left out.
        if (line.rfind("res: ", 0) == 0 && line.size() > 9) iterations.push_back(line);
    }
    // Depths run from 10 to 1010 in steps of 20, so there are (1010 - 10) / 20 + 1 = 51 lines.
    ASSERT_EQ(iterations.size(), 51u);  // depths 10, 30, ..., 1010
    EXPECT_EQ(iterations.front().rfind("res: 10-1-1 0", 0), 0u) << iterations.front();
    EXPECT_EQ(iterations.back().rfind("res: 1010-1-1 0", 0), 0u) << iterations.back();
}

TEST_F(EngineSession, IllegalUserMoveEndsWithErreur) {
    const struct {
        const char* script;
    } cases[] = {
        {"usermove e1e2\n"},                                            // onto its own pawn
        {"setboard 4k3/8/8/8/8/8/r7/4K3 w - - 0 1\nusermove e1e2\n"},  // into check
        {"usermove e4e5\n"},                                            // from an empty square
        // Onto the enemy king: after the engine's reply, and in force mode.
        {"xboard\nprotover 2\nusermove e2e4\nusermove d1e8\nquit\n"},
        {"force\nusermove d1e8\ngo\n"},
        {"force\nusermove e2e4\nusermove d8e1\n"},
    };
    for (const auto& c : cases) {
        const outcome o = run(c.script);
        EXPECT_EQ(o.status, 1) << c.script;
        // Every kind of illegal user move ends through the same explicit check, with the same
        // message and status 1, after "erreur" has been logged.
        EXPECT_EQ(o.err, "\nraised EXPLICIT_CHECK_ERROR : main:182 explicit raise\n") << c.script;
        EXPECT_TRUE(log_has(o, "erreur")) << c.script;
    }
}

TEST_F(EngineSession, QuitAndEndOfInputEndCleanly) {
    // Lines after quit are never read: the log ends with "quit" and the closing lines, not with
    // the user move.
    const outcome quit = run("xboard\nquit\nusermove e2e4\n");
    EXPECT_EQ(quit.status, 0);
    EXPECT_EQ(last_log_lines(quit, 4), (std::vector<std::string>{"quit", "raising sortie", "exception",
                                                                 "Sortie raised, exiting"}));
    const outcome eof = run("");
    EXPECT_EQ(eof.status, 0);
    EXPECT_EQ(eof.log, (std::vector<std::string>{"exception", "Sortie raised, exiting"}));
    // A level line whose second field is not a number still ends the run with status 0, through
    // the same closing lines.
    const outcome bad_level = run("level 40 x 0\n");
    EXPECT_EQ(bad_level.status, 0);
    EXPECT_EQ(last_log_lines(bad_level, 2),
              (std::vector<std::string>{"exception", "Sortie raised, exiting"}));
}

TEST_F(EngineSession, PositionThatCannotBeHeldIsRefused) {
    // Three refusals follow: an empty board, two Black kings, and kings on adjacent squares. Each
    // refusal prints one line and keeps the start position, on which the later e2e4 is played.
    const outcome o = run("setboard 8/8/8/8/8/8/8/8 w - - 0 1\nsetboard kk6/8/8/8/8/8/8/K7 w - - 0 1\n"
                          "setboard kK6/8/8/8/8/8/8/6r1 w - - 0 1\nforce\nusermove e2e4\n");
    EXPECT_EQ(o.status, 0) << o.err;
    const std::string refusal = "Error (illegal position): setboard\n";
    EXPECT_EQ(o.out, refusal + refusal + refusal);
    EXPECT_TRUE(log_has(o, "Error (illegal position): setboard"));
    // The start position was kept.
    EXPECT_TRUE(log_has(o, "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR"));
}

TEST_F(EngineSession, BadSideFieldEndsWithTheExplicitCheck) {
    // "x" is neither "w" nor "b" in the side field. This ends the engine through an explicit check
    // rather than the illegal-position refusal.
    const outcome o = run("setboard 4k3/8/8/8/8/8/8/4K3 x - - 0 1\n");
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.err, "\nraised EXPLICIT_CHECK_ERROR : bitboards:203 explicit raise\n");
}

// Each repeat is four plies that bring both knights home, so the start position recurs after every
// four plies.
std::string knight_shuffles(int times) {
    std::string script = "force\n";
    for (int i = 0; i < times; ++i) {
        script += "usermove g1f3\nusermove g8f6\nusermove f3g1\nusermove f6g8\n";
    }
    return script;
}

TEST_F(EngineSession, RepeatedRootPositionStillGetsAMove) {
    // After two repeats the start position has stood on the board three times before go, and the
    // engine must still choose a move.
    const outcome o = run(knight_shuffles(2) + "go\n");
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_TRUE(white_first_moves.count(announced_move(o))) << o.out;
}

TEST_F(EngineSession, LongForcedGameThenGo) {
    // 520 plies: past the size of the key history.
    const outcome o = run(knight_shuffles(130) + "go\n");
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_TRUE(white_first_moves.count(announced_move(o))) << o.out;
}

TEST(EngineStart, MissingBookFilesEndTheEngineBeforeAnyCommand) {
    // The empty name keeps neither file, so the three runs cover both files missing and each file
    // missing alone.
    for (const char* keep : {"", "book.bin", "booki.bin"}) {
        work_folder folder;
        engine_run::make_empty_book(folder.path());
        for (const char* name : {"book.bin", "booki.bin"}) {
            if (std::string(name) != keep) std::filesystem::remove(folder.path() / name);
        }
        const outcome o = engine_run::run(folder.path(), "xboard\n");
        EXPECT_EQ(o.status, 1) << keep;
        EXPECT_EQ(o.out, "") << keep;
        EXPECT_EQ(o.err.rfind("\nraised ", 0), 0u) << o.err;
        // The engine stops before reading its first command, so "xboard" never reaches the log.
        EXPECT_FALSE(log_has(o, "xboard")) << keep;
    }
}

TEST(EngineStart, BookFileThatIsAFifoIsRefusedWithoutBlocking) {
    for (const char* name : {"booki.bin", "book.bin"}) {
        work_folder folder;
        engine_run::make_empty_book(folder.path());
        std::filesystem::remove(folder.path() / name);
        platform_test::make_fifo(folder.path() / name);
        const outcome o = engine_run::run(folder.path(), "xboard\n");
        EXPECT_EQ(o.status, 1) << name;  // 124: blocked until stopped
        EXPECT_EQ(o.out, "") << name;
        EXPECT_EQ(o.err, std::string("\nraised USE_ERROR : ") + name + ": not a regular file\n");
        EXPECT_FALSE(log_has(o, "xboard")) << name;
    }
}

TEST(EngineStart, LogThatIsAFifoNeverBlocksTheStart) {
    // Nobody reads it: a log that cannot be created, before any command.
    work_folder unread;
    engine_run::make_empty_book(unread.path());
    platform_test::make_fifo(unread.path() / "gorvinth_log.txt");
    const outcome refused = engine_run::run(unread.path(), "xboard\n");
    EXPECT_EQ(refused.status, 1);  // 124: blocked until stopped
    EXPECT_EQ(refused.out, "");
    // The test expects that a log fifo with no reader makes the engine end with a log-file error
    // before any command, not wait for a reader.
    EXPECT_EQ(refused.err, "\nraised XBOARD.LOG_FILE_ERROR : gorvinth_log.txt\n");

    // A reader gets every line that a log file gets.
    const std::string script = "xboard\nforce\nusermove e2e4\nusermove e7e5\nquit\n";
    work_folder plain;
    engine_run::make_empty_book(plain.path());
    // The same script run in a plain folder gives the reference log that the fifo's reader must
    // receive line for line.
    const outcome expected = engine_run::run(plain.path(), script);
    ASSERT_EQ(last_log_lines(expected, 1), std::vector<std::string>{"Sortie raised, exiting"});
    work_folder read;
    engine_run::make_empty_book(read.path());
    platform_test::make_fifo(read.path() / "gorvinth_log.txt");
    // The reader is opened before the run, so the engine finds one when it opens the fifo.
    platform_test::fifo_reader reader(read.path() / "gorvinth_log.txt");
    const outcome o = engine_run::run(read.path(), script);
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(lines_of(reader.take()), expected.log);
}

TEST(EngineStart, BookMoveIsPlayedWithoutSearch) {
    work_folder folder;
    // The book holds e2e4 e7e5 g1f3 from a White win, so after e2e4 the book answers e7e5.
    engine_run::make_book(folder.path(), "1-0 e2e4 e7e5 g1f3\n");
    const outcome o = engine_run::run(folder.path(), "usermove e2e4\n");
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(announced_move(o), "e7e5");
    EXPECT_TRUE(log_has(o, "End thinking"));
    EXPECT_FALSE(log_has(o, "Interrupted"));
    // No iteration line such as "res: 10..." may appear, which shows that no search ran, although
    // "End thinking" is still logged.
    for (const std::string& line : o.log) EXPECT_NE(line.rfind("res: 10", 0), 0u) << line;
}

}  // namespace
