// Scripted protocol sessions: input text in, exact console output, exact log
// lines and the reader's results out.
#include <gtest/gtest.h>

#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include "log_folder.hpp"
#include "platform/deadline.hpp"
#include "platform/fifo.hpp"
#include "protocol/xboard.hpp"

namespace {

// The feature line expected after protover 2, with setboard=1 given twice;
// FeatureLineHasTheAgreedShape checks both copies and the length.
const std::string feature =
    "feature playother=0 draw=0 analyze=0 colors=0 ping=0 setboard=1 usermove=1 "
    "reuse=0 sigint=0 sigterm=0 setboard=1 done=1";
const std::string start_fen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// Console output that only counts as delivered once flushed, so tests see
// what the interface would actually have received.
class delivery_buffer : public std::streambuf {
public:
    // Everything written lands in pending; only sync, which a flush of the stream calls, moves it
    // into delivered, so text the reader forgets to flush never counts as output.
    std::string delivered;
    std::string pending;

protected:
    // With no put area, each single character comes here; an eof argument carries no character, so
    // nothing is stored, and not_eof answers with a non-eof value to report success.
    int_type overflow(int_type c) override {
        if (!traits_type::eq_int_type(c, traits_type::eof())) pending.push_back(traits_type::to_char_type(c));
        return traits_type::not_eof(c);
    }
    std::streamsize xsputn(const char* s, std::streamsize n) override {
        pending.append(s, static_cast<std::size_t>(n));
        return n;
    }
    int sync() override {
        delivered += pending;
        pending.clear();
        return 0;
    }
};

// Each test gets a fresh log folder and known values in the xboard globals, which otherwise carry
// over from one read and one test to the next.
class Session : public ::testing::Test {
protected:
    void SetUp() override {
        xboard::start_up(folder.path());
        xboard::xboard_force = false;
        xboard::xboard_from = 0;
        xboard::xboard_to = 0;
        xboard::xboard_fen.fill('\0');
        xboard::xboard_fen_last = 0;
        xboard::xt1 = xboard::xt2 = xboard::xt3 = 0;
        xboard::xtime = 0;
    }
    // read leaves the console on the fixture's streams, which die with the fixture, so the
    // standard streams must be restored.
    void TearDown() override { console::use_standard_streams(); }

    // Runs one call of the reader on the given input.
    void read(const std::string& text, move_pair announce = {}) {
        // str replaces the text and clear resets the eof flag a previous read left behind, without
        // which the new text could not be read.
        input.str(text);
        input.clear();
        console::use_streams(input, output);
        // announce names a move to print before reading: {12, 28} is printed as "move e2e4", and a
        // from of -1 prints nothing.
        xboard::read_xboard(announce);
    }

    protocol_test::log_folder folder;
    std::istringstream input;
    delivery_buffer screen;
    // Bound to screen, so each flush of output calls delivery_buffer::sync.
    std::ostream output{&screen};
};

std::string joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& line : lines) text += line + "\n";
    return text;
}

// from and to are the values expected in xboard_from and xboard_to afterwards: square numbers with
// a1 = 0 and h8 = 63, -1 after go, -2 after quit or an exception, -3 after setboard. For e2e4, e2
// = 4 + 8*1 = 12 and e4 = 4 + 8*3 = 28.
struct session_case {
    const char* name;
    std::string input;
    move_pair announce;
    std::string console;
    std::vector<std::string> log;
    std::int32_t from;
    std::int32_t to;
};

// 300 characters, read as a piece of 255 and one of 45.
const std::string long_line = std::string(255, 'a') + std::string(45, 'b');

// Each input line is echoed in the log before its reaction: a user move logs its square pair as
// integer images, go logs "-1-1", force is logged twice and end of input logs "exception". Unknown
// lines, commands in other case, "go " and "quit now" are only echoed.
const session_case cases[] = {
    {"handshake", "xboard\nprotover 2\nquit\n", {}, "\n" + feature + "\n",
     {"xboard", "protover 2", "quit", "raising sortie", "exception"}, -2, -2},
    {"xboard with more words", "xboard extra\ngo\n", {}, "\n", {"xboard extra", "go", "-1-1"}, -1, -1},
    {"protover variants ignored", "protover 2 \nprotover 3\nprotover\ngo\n", {}, "",
     {"protover 2 ", "protover 3", "protover", "go", "-1-1"}, -1, -1},
    {"user move", "usermove e2e4\n", {}, "", {"usermove e2e4", " 12 28"}, 12, 28},
    {"promotion letter ignored", "usermove e7e8q\n", {}, "", {"usermove e7e8q", " 52 60"}, 52, 60},
    {"corner squares", "usermove a1h8\n", {}, "", {"usermove a1h8", " 0 63"}, 0, 63},
    {"empty lines skipped", "\n\n\nusermove h8a1\n", {}, "", {"usermove h8a1", " 63 0"}, 63, 0},
    {"go", "go\n", {}, "", {"go", "-1-1"}, -1, -1},
    {"go with trailing blank is no command", "go \ngo\n", {}, "", {"go ", "go", "-1-1"}, -1, -1},
    {"force then go", "force\ngo\n", {}, "", {"force", "force", "go", "-1-1"}, -1, -1},
    {"quit", "quit\n", {}, "", {"quit", "raising sortie", "exception"}, -2, -2},
    {"quit with more words ignored", "quit now\ngo\n", {}, "", {"quit now", "go", "-1-1"}, -1, -1},
    {"end of input", "", {}, "", {"exception"}, -2, -2},
    {"end of input after lines", "new\n", {}, "", {"new", "exception"}, -2, -2},
    {"unknown lines echoed only",
     "new\nhard\npost\notim 6000\naccepted setboard\nresult 1-0\nXBOARD\nGo\ngo\n", {}, "",
     {"new", "hard", "post", "otim 6000", "accepted setboard", "result 1-0", "XBOARD", "Go", "go",
      "-1-1"},
     -1, -1},
    {"tab is no separator", "usermove\te2e4\ngo\n", {}, "", {"usermove\te2e4", "go", "-1-1"}, -1, -1},
    {"time", "time 6000\ngo\n", {}, "", {"time 6000", "time: 6000", "go", "-1-1"}, -1, -1},
    {"time negative", "time -250\ngo\n", {}, "", {"time -250", "time:-250", "go", "-1-1"}, -1, -1},
    {"time blanks around", "time  77 \ngo\n", {}, "", {"time  77 ", "time: 77", "go", "-1-1"}, -1, -1},
    {"time alone fails", "time\ngo\n", {}, "", {"time", "exception"}, -2, -2},
    {"time two numbers fails", "time 60 70\n", {}, "", {"time 60 70", "exception"}, -2, -2},
    {"time beyond 32 bits fails", "time 2147483648\n", {}, "", {"time 2147483648", "exception"}, -2, -2},
    {"level", "level 40 5 0\ngo\n", {}, "", {"level 40 5 0", "t1,t2,t3: 40 5 0", "go", "-1-1"}, -1, -1},
    {"level minutes:seconds", "level 0 2:30 12\ngo\n", {}, "",
     {"level 0 2:30 12", "t1,t2,t3: 0 2 12", "go", "-1-1"}, -1, -1},
    {"level fourth field ignored", "level 40 5 0 9\ngo\n", {}, "",
     {"level 40 5 0 9", "t1,t2,t3: 40 5 0", "go", "-1-1"}, -1, -1},
    {"level missing field fails", "level 40 5\n", {}, "", {"level 40 5", "exception"}, -2, -2},
    {"level double blank fails", "level 40  5 0\n", {}, "", {"level 40  5 0", "exception"}, -2, -2},
    {"level bad seconds fails", "level 0 2:75 0\n", {}, "", {"level 0 2:75 0", "exception"}, -2, -2},
    {"setboard", "setboard " + start_fen + "\n", {}, "", {"setboard " + start_fen, "Fen:" + start_fen},
     -3, 0},
    {"setboard without text", "setboard\ngo\n", {}, "Error (missing position): setboard\n",
     {"setboard", "Error (missing position): setboard", "go", "-1-1"}, -1, -1},
    {"setboard with blank only", "setboard \ngo\n", {}, "Error (missing position): setboard \n",
     {"setboard ", "Error (missing position): setboard ", "go", "-1-1"}, -1, -1},
    {"announce then read", "go\n", {12, 28}, "move e2e4\n", {"go", "-1-1"}, -1, -1},
    {"announce corners", "go\n", {63, 0}, "move h8a1\n", {"go", "-1-1"}, -1, -1},
    {"announce before end of input", "", {52, 60}, "move e7e8\n", {"exception"}, -2, -2},
    {"no announcement for -1", "go\n", {-1, 5}, "", {"go", "-1-1"}, -1, -1},
    {"CR LF input", "xboard\r\nprotover 2\r\n\r\nusermove e2e4\r\n", {}, "\n" + feature + "\n",
     {"xboard", "protover 2", "usermove e2e4", " 12 28"}, 12, 28},
    {"CR LF go and quit", "force\r\ngo\r\n", {}, "", {"force", "force", "go", "-1-1"}, -1, -1},
    {"CR LF quit", "quit\r\n", {}, "", {"quit", "raising sortie", "exception"}, -2, -2},
    {"last line without line end", "go", {}, "", {"go", "-1-1"}, -1, -1},
    {"300 characters arrive as two lines", long_line + "\ngo\n", {}, "",
     {std::string(255, 'a'), std::string(45, 'b'), "go", "-1-1"}, -1, -1},
    {"long line split before a command", std::string(255, 'x') + "usermove e2e4\n", {}, "",
     {std::string(255, 'x'), "usermove e2e4", " 12 28"}, 12, 28},
    {"long CR LF line", long_line + "\r\ngo\r\n", {}, "",
     {std::string(255, 'a'), std::string(45, 'b'), "go", "-1-1"}, -1, -1},
};

TEST_F(Session, ScriptedSessions) {
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The fixture runs SetUp once per TEST_F, so each case calls it again; start_up begins a
        // new log, which makes folder.text hold only this case's lines.
        SetUp();
        screen.delivered.clear();
        screen.pending.clear();
        read(c.input, c.announce);
        EXPECT_EQ(screen.delivered, c.console);
        // An empty pending shows the reader flushed everything it wrote before returning.
        EXPECT_EQ(screen.pending, "") << "console output left unflushed";
        // folder.text does not flush, so this also checks that the reader flushed its log lines.
        EXPECT_EQ(folder.text(), joined(c.log)) << "log (unflushed lines are missing here)";
        EXPECT_EQ(xboard::xboard_from, c.from);
        EXPECT_EQ(xboard::xboard_to, c.to);
    }
}

TEST_F(Session, FeatureLineHasTheAgreedShape) {
    read("protover 2\ngo\n");
    // This read prints only the feature line, so dropping the final line end leaves just that
    // line.
    const std::string line = screen.delivered.substr(0, screen.delivered.size() - 1);
    EXPECT_EQ(line.size(), 119u);
    std::size_t count = 0;
    // Searching again from at + 1 counts each occurrence once.
    for (auto at = line.find("setboard=1"); at != std::string::npos; at = line.find("setboard=1", at + 1))
        ++count;
    EXPECT_EQ(count, 2u);
}

TEST_F(Session, MalformedMovesAreRefusedAndReadingGoesOn) {
    const char* lines[] = {"usermove e9e4", "usermove i2e4", "usermove e2e", "usermove",
                           "usermove ",     "usermove E2E4", "usermove  e2e4", "usermove e2e0",
                           "usermove 2e4e", "usermove e2\xe9" "4"};
    for (const std::string line : lines) {
        SCOPED_TRACE(line);
        SetUp();
        screen.delivered.clear();
        // Preset values; the checks below expect them replaced by g1f3: g1 = 6, f3 = 5 + 8*2 = 21.
        xboard::xboard_from = 5;
        xboard::xboard_to = 6;
        read(line + "\nforce\nusermove g1f3\n");
        const std::string error = "Error (malformed move): " + line;
        // Each malformed line gets one error line on the console and in the log, and reading goes
        // on with the next line.
        EXPECT_EQ(screen.delivered, error + "\n");
        EXPECT_EQ(folder.lines(),
                  (std::vector<std::string>{line, error, "force", "force", "usermove g1f3", " 6 21"}));
        EXPECT_EQ(xboard::xboard_from, 6);
        EXPECT_EQ(xboard::xboard_to, 21);
    }
}

TEST_F(Session, SetboardKeepsTheTextAndLeavesToAlone) {
    const std::string fen = "8/8/8/4k3/8/8/8/4K2R b K - 3 40";
    xboard::xboard_to = 41;
    read("setboard " + fen + "\n");
    // setboard sets from to from_setboard, leaves to as it was and keeps the text with its length
    // in xboard_fen_last.
    EXPECT_EQ(xboard::xboard_from, xboard::from_setboard);
    EXPECT_EQ(xboard::xboard_to, 41);
    ASSERT_EQ(xboard::xboard_fen_last, static_cast<std::int32_t>(fen.size()));
    EXPECT_EQ(std::string(xboard::xboard_fen.data(), fen.size()), fen);

    // The next read forgets the length: a user move is reported as such.
    read("usermove d2d4\n");
    // d2d4: d2 = 3 + 8 = 11, d4 = 3 + 8*3 = 27.
    EXPECT_EQ(xboard::xboard_fen_last, 0);
    EXPECT_EQ(xboard::xboard_from, 11);
    EXPECT_EQ(xboard::xboard_to, 27);
}

TEST_F(Session, SetboardWithoutTextChangesNothing) {
    // A marker in the text buffer shows that setboard without text writes nothing into it.
    xboard::xboard_fen[0] = 'K';
    read("setboard\nsetboard \nusermove e2e4\n");
    EXPECT_EQ(xboard::xboard_fen_last, 0);
    EXPECT_EQ(xboard::xboard_fen[0], 'K');
    EXPECT_EQ(xboard::xboard_from, 12);
}

// 255 is the longest line read as one piece, so 246 is the most text a setboard can carry, and the
// buffer must hold it whole.
TEST_F(Session, SetboardOfTheLongestLineFits) {
    const std::string text(246, 'p');  // 255 less "setboard "
    read("setboard " + text + "\n");
    EXPECT_EQ(xboard::xboard_fen_last, 246);
    EXPECT_EQ(std::string(xboard::xboard_fen.data(), 246), text);
}

// force sets xboard_force; reads of user moves, time, level and setboard leave it set, and only go
// clears it.
TEST_F(Session, ForceModeLastsUntilGo) {
    read("force\nusermove e2e4\n");
    EXPECT_TRUE(xboard::xboard_force);
    read("time 100\nlevel 40 5 0\nsetboard " + start_fen + "\n");
    EXPECT_TRUE(xboard::xboard_force);
    read("go\n");
    EXPECT_FALSE(xboard::xboard_force);
}

TEST_F(Session, LevelAndTimeStoreTheirValues) {
    read("level 40 5 3\ntime -7\ngo\n");
    EXPECT_EQ(xboard::xt1, 40);
    EXPECT_EQ(xboard::xt2, 5);
    EXPECT_EQ(xboard::xt3, 3);
    EXPECT_EQ(xboard::xtime, -7);
    // "2:30" stores only the minutes, 2, in xt2.
    read("level 0 2:30 0\ngo\n");
    EXPECT_EQ(xboard::xt1, 0);
    EXPECT_EQ(xboard::xt2, 2);
    EXPECT_EQ(xboard::xt3, 0);
    EXPECT_EQ(xboard::xboard_from, xboard::from_go);
}

TEST_F(Session, FailingLevelKeepsTheFieldsStoredBeforeIt) {
    // The fields are stored left to right as each is read, so a failure keeps those before it:
    // "level 30 5" stores 30 and 5, then fails for lack of a third field and leaves xt3 at 8.
    struct { const char* line; std::int32_t xt1, xt2, xt3; } failing[] = {
        {"level 30 2:xx 0", 30, 7, 8},
        {"level 30 5", 30, 5, 8},
        {"level x 5 0", 6, 7, 8},
        {"level", 6, 7, 8},
        {"level 30 5 99999999999", 30, 5, 8},
    };
    for (const auto& f : failing) {
        SCOPED_TRACE(f.line);
        xboard::xt1 = 6;
        xboard::xt2 = 7;
        xboard::xt3 = 8;
        read(std::string(f.line) + "\ngo\n");
        // A failing command ends the read with from_sortie rather than going on to the go line.
        EXPECT_EQ(xboard::xboard_from, xboard::from_sortie);
        EXPECT_EQ(xboard::xt1, f.xt1);
        EXPECT_EQ(xboard::xt2, f.xt2);
        EXPECT_EQ(xboard::xt3, f.xt3);
    }
}

// Each read stops at the first usermove or go and the rest of the input waits: the first read
// returns e2e4, the second go, and the third finds end of input.
TEST_F(Session, LinesAfterTheStoppingCommandWaitForTheNextRead) {
    input.str("usermove e2e4\ngo\n");
    console::use_streams(input, output);
    xboard::read_xboard({});
    EXPECT_EQ(xboard::xboard_from, 12);
    xboard::read_xboard({});
    EXPECT_EQ(xboard::xboard_from, xboard::from_go);
    xboard::read_xboard({});
    EXPECT_EQ(xboard::xboard_from, xboard::from_sortie);
    EXPECT_EQ(folder.lines(),
              (std::vector<std::string>{"usermove e2e4", " 12 28", "go", "-1-1", "exception"}));
}

// do_command returns true for a command that ends the read, such as go, and false for one that
// does not, such as force; time accepts only a plain integer, so "2:30" raises an engine_error.
TEST_F(Session, QuitRaisesSortieOutOfTheInterpreter) {
    try {
        xboard::do_command("quit");
        FAIL() << "no exception";
    } catch (const xboard::sortie& e) {
        EXPECT_EQ(e.message(), "xboard:50");
        EXPECT_STREQ(e.full_name(), "XBOARD.SORTIE");
    }
    EXPECT_THROW(xboard::do_command("time 2:30"), errors::engine_error);
    EXPECT_TRUE(xboard::do_command("go"));
    EXPECT_FALSE(xboard::do_command("force"));
}

TEST_F(Session, DeadlineSignalPassesThroughTheReader) {
    // Only the platform's cancellation escapes; a console stream that throws
    // it stands in for a cancelled wait.
    struct cancelling_buffer : std::streambuf {
        // With badbit in the exception mask, an exception thrown by the buffer during input is
        // rethrown by the stream itself, so deadline_expired reaches read_xboard unchanged.
        int_type underflow() override { throw platform::deadline_expired(); }
    } cancelling;
    std::istream cancelled(&cancelling);
    cancelled.exceptions(std::ios::badbit);
    console::use_streams(cancelled, output);
    // Unlike end of input, which the reader turns into from_sortie, this exception must leave
    // read_xboard.
    EXPECT_THROW(xboard::read_xboard({}), platform::deadline_expired);
}

TEST(LogFile, StartingOverAnOldLogKeepsOnlyTheNewRun) {
    protocol_test::log_folder folder;
    {
        std::ofstream old(folder.log_path());
        // The old text is longer than the new run, so a log merely overwritten in place would
        // leave old bytes after the new lines.
        old << "old line one\nold line two\nold line three which is rather long\n";
    }
    xboard::start_up(folder.path());
    std::istringstream in("usermove e2e4\n");
    std::ostringstream out;
    console::use_streams(in, out);
    xboard::read_xboard({});
    console::use_standard_streams();
    EXPECT_EQ(folder.text(), "usermove e2e4\n 12 28\n");
}

TEST(LogFile, DefaultsToTheWorkingDirectory) {
    protocol_test::log_folder folder;
    const auto previous = std::filesystem::current_path();
    // start_up without a folder writes the log into the working directory, so the test moves there
    // and goes back before checking.
    std::filesystem::current_path(folder.path());
    xboard::start_up();
    xboard::log_line("here");
    xboard::flush_log();
    std::filesystem::current_path(previous);
    EXPECT_EQ(folder.text(), "here\n");
}

TEST(LogFile, UncreatableLogIsAnEngineError) {
    protocol_test::log_folder folder;
    try {
        // A folder that does not exist makes the log uncreatable, which start_up reports as
        // log_file_error.
        xboard::start_up(folder.path() / "no such folder");
        FAIL() << "no exception";
    } catch (const xboard::log_file_error& e) {
        EXPECT_STREQ(e.full_name(), "XBOARD.LOG_FILE_ERROR");
    }
}

// The log's open never waits: a FIFO that nobody reads cannot be the log; one
// with a reader, and a device, are written as a file is, a line reaching
// them at each flush.
TEST(LogFile, OpeningNeverWaitsForAReader) {
    protocol_test::log_folder folder;
    platform_test::make_fifo(folder.log_path());
    // With no reader, start_up fails with log_file_error instead of blocking in the open.
    EXPECT_THROW(xboard::start_up(folder.path()), xboard::log_file_error);

    platform_test::fifo_reader reader(folder.log_path());
    xboard::start_up(folder.path());
    xboard::log_line("first", 1);
    // Nothing reaches the reader before flush_log: log_line only buffers.
    EXPECT_EQ(reader.take(), "");
    xboard::flush_log();
    EXPECT_EQ(reader.take(), "first 1\n");
    xboard::log_line("last");
    EXPECT_TRUE(xboard::close_log());
    EXPECT_EQ(reader.take(), "last\n");

    std::filesystem::remove(folder.log_path());
    // A symlink to /dev/null as the log shows that a device is written and closed like a file.
    std::filesystem::create_symlink("/dev/null", folder.log_path());
    xboard::start_up(folder.path());
    xboard::log_line("gone");
    xboard::flush_log();
    EXPECT_TRUE(xboard::close_log());
}

}  // namespace
