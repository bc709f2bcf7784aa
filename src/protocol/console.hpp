// The engine's console: standard input read one line at a time into a
// fixed 255-character buffer, standard output written one whole line at a
// time. The streams can be replaced so that tests run scripted sessions
// inside the test process.
#pragma once

#include <array>
#include <cstdint>
#include <iosfwd>
#include <string_view>

#include "common/errors.hpp"

namespace console {

inline constexpr int line_capacity = 255;
using line_buffer = std::array<char, line_capacity>;

// Raised by read_line when standard input has no more lines.
class end_of_input final : public errors::engine_error {
public:
    end_of_input() : engine_error("console: end of input") {}
    const char* full_name() const noexcept override { return "CONSOLE.END_OF_INPUT"; }
};

// Reads the next line of input into buffer and returns its length (0 for an
// empty line). A line longer than the buffer arrives in pieces of at most
// line_capacity characters, one per call. The line end (LF, or CR LF) is
// not part of the line; a line of exactly line_capacity characters leaves no
// empty piece behind. Throws end_of_input when input is exhausted.
std::int32_t read_line(line_buffer& buffer);

// Writes text and a line end to output in one write; does not flush.
void write_line(std::string_view text);
void flush_output();

// Replaces the streams (both must outlive their use); use_standard_streams
// goes back to std::cin and std::cout.
void use_streams(std::istream& in, std::ostream& out);
void use_standard_streams();

}  // namespace console
