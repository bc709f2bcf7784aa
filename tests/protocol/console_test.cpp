// The console's line reader: pieces of long lines, line ends, end of input;
// and whole-line output.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "protocol/console.hpp"

namespace {

// Every piece that read_line returns until end of input.
std::vector<std::string> pieces(const std::string& text) {
    // Points the console at string streams for the reading, then calls read_line until it throws
    // end_of_input; the standard streams are put back only after the loop.
    std::istringstream in(text);
    std::ostringstream out;
    console::use_streams(in, out);
    std::vector<std::string> result;
    console::line_buffer buffer;
    // Filling with '#' makes a piece that claims characters read_line never wrote show up as '#'
    // in the comparison.
    buffer.fill('#');
    try {
        for (;;) {
            const auto length = console::read_line(buffer);
            // Each length must lie in 0..line_capacity; the cases below expect pieces of at most
            // 255 characters.
            EXPECT_GE(length, 0);
            EXPECT_LE(length, console::line_capacity);
            result.emplace_back(buffer.data(), static_cast<std::size_t>(length));
        }
    } catch (const console::end_of_input&) {
    }
    console::use_standard_streams();
    return result;
}

// Worked case: 300 characters then a line end come back as 255 'a' and 45 'b'. Exactly 255 then a
// line end gives no empty third piece, and 511 gives 255, 255 and "c". A CR is dropped only before
// LF or at end of input.
TEST(Console, ReadsLinesAndPieces) {
    using lines = std::vector<std::string>;
    const std::string a255(255, 'a');
    const std::string b45(45, 'b');
    const struct {
        const char* name;
        std::string text;
        lines expected;
    } cases[] = {
        {"nothing", "", {}},
        {"plain lines", "xboard\nprotover 2\n", {"xboard", "protover 2"}},
        {"empty lines", "\n\ngo\n", {"", "", "go"}},
        {"last line without line end", "go\nquit", {"go", "quit"}},
        {"CR LF", "xboard\r\n\r\ngo\r\n", {"xboard", "", "go"}},
        {"CR at end of input", "go\r", {"go"}},
        {"lone CR inside a line is text", "a\rb\n", {"a\rb"}},
        {"300 characters", a255 + b45 + "\ngo\n", {a255, b45, "go"}},
        {"300 characters CR LF", a255 + b45 + "\r\ngo\r\n", {a255, b45, "go"}},
        {"exactly 255 leaves no empty piece", a255 + "\ngo\n", {a255, "go"}},
        {"exactly 255 with CR LF", a255 + "\r\ngo\n", {a255, "go"}},
        {"exactly 255 at end of input", a255, {a255}},
        {"255 then a lone CR", a255 + "\rx\n", {a255, "\rx"}},
        {"510 characters", a255 + a255 + "\n", {a255, a255}},
        {"511 characters", a255 + a255 + "c\n", {a255, a255, "c"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(pieces(c.text), c.expected);
    }
}

// After end of input, every further call throws again instead of returning a length; 2 is the
// length of "go".
TEST(Console, EndOfInputIsAnErrorEveryTime) {
    std::istringstream in("go\n");
    std::ostringstream out;
    console::use_streams(in, out);
    console::line_buffer buffer;
    EXPECT_EQ(console::read_line(buffer), 2);
    EXPECT_THROW(console::read_line(buffer), console::end_of_input);
    EXPECT_THROW(console::read_line(buffer), console::end_of_input);
    console::use_standard_streams();
}

TEST(Console, WritesWholeLines) {
    std::istringstream in;
    std::ostringstream out;
    console::use_streams(in, out);
    console::write_line("");
    console::write_line("move e7e5");
    const std::string longer(400, 'z');
    console::write_line(longer);
    // Output is compared only after flush_output, and the 400-character line is written whole,
    // unlike reading, which splits at 255.
    console::flush_output();
    console::use_standard_streams();
    EXPECT_EQ(out.str(), "\nmove e7e5\n" + longer + "\n");
}

}  // namespace
