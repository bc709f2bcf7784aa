// Line-at-a-time console input and output over replaceable streams.
#include "protocol/console.hpp"

#include <iostream>

namespace console {

namespace {

std::istream* input = &std::cin;
std::ostream* output = &std::cout;

constexpr char line_feed = '\n';
constexpr char carriage_return = '\r';

// After a carriage return has been read: true when it ends the line (a line
// feed follows, which is consumed, or input ends); otherwise the next
// character is left in place and the carriage return is ordinary text.
bool carriage_return_ends_line() {
    const auto next = input->peek();
    if (next == std::istream::traits_type::eof()) return true;
    if (next == line_feed) {
        input->get();
        return true;
    }
    return false;
}

}  // namespace

std::int32_t read_line(line_buffer& buffer) {
    using traits = std::istream::traits_type;
    if (input->peek() == traits::eof()) throw end_of_input();

    std::int32_t length = 0;
    while (length < line_capacity) {
        const auto c = input->get();
        // A last line without a line end; the next call reports the end.
        if (c == traits::eof()) return length;
        if (c == line_feed) return length;
        if (c == carriage_return && carriage_return_ends_line()) return length;
        buffer[static_cast<std::size_t>(length++)] = traits::to_char_type(c);
    }

    // The buffer is full: when the line ends right here, take its line end
    // now so that it does not come back as an empty piece.
    const auto next = input->peek();
    if (next == line_feed) {
        input->get();
    } else if (next == carriage_return) {
        input->get();
        if (!carriage_return_ends_line()) input->unget();
    }
    return length;
}

void write_line(std::string_view text) {
    // One write for the text and its line end.
    std::array<char, line_capacity + 1> small{};
    if (text.size() < small.size()) {
        text.copy(small.data(), text.size());
        small[text.size()] = line_feed;
        output->write(small.data(), static_cast<std::streamsize>(text.size() + 1));
    } else {
        output->write(text.data(), static_cast<std::streamsize>(text.size()));
        output->put(line_feed);
    }
}

void flush_output() { output->flush(); }

void use_streams(std::istream& in, std::ostream& out) {
    input = &in;
    output = &out;
}

void use_standard_streams() {
    input = &std::cin;
    output = &std::cout;
}

}  // namespace console
