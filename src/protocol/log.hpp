// The engine's one log, "gorvinth_log.txt", and the helpers every module
// uses to write its lines.
//
// Line format: parts are written one after another with nothing between
// them. An integer part is written as its integer image: a leading blank
// when it is 0 or more, a minus sign otherwise, then its decimal digits, so
// 12 followed by 28 reads " 12 28" and -1 followed by -1 reads "-1-1";
// unsigned values always get the blank. A bool part is written "TRUE" or
// "FALSE". Any part convertible to std::string_view is written as it
// stands. A plain char is refused at compile time: pass text as a string.
//
//     xboard::log_line("res:", depth, from, to, score);   // "res: 30 12 28-15"
//     xboard::log_line("force");
//     xboard::flush_log();
//
// log_line writes one whole line (text and line end) and does not flush;
// flush_log sends every line written so far, by any module, to the file.
// Writing never allocates.
//
// A log that cannot be written does not stop the engine: the first failed
// write that a flush finds is reported once on standard error, and
// close_log tells the program's end that lines were lost.
#pragma once

#include <array>
#include <charconv>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string_view>
#include <type_traits>

#include "common/errors.hpp"
#include "platform/output_file.hpp"

namespace xboard {

inline constexpr std::string_view log_file_name = "gorvinth_log.txt";

// The open log; written by every module through log_line.
extern platform::output_file file_log;

// Raised by start_up when the log file cannot be created.
class log_file_error final : public errors::engine_error {
public:
    using engine_error::engine_error;
    const char* full_name() const noexcept override { return "XBOARD.LOG_FILE_ERROR"; }
};

// The module's start-up: creates the log in folder (the working directory
// by default), emptying an earlier file of that name, and keeps it open in
// file_log. A later call closes the current log first. The open never waits:
// a FIFO that nobody reads is a log that cannot be created.
void start_up(const std::filesystem::path& folder = {});

// Text of an integer image; no allocation.
struct integer_text {
    std::array<char, 24> chars{};
    std::size_t length = 0;
    std::string_view view() const { return {chars.data(), length}; }
};

template <std::integral T>
    requires(!std::same_as<T, bool> && !std::same_as<T, char>)
integer_text integer_image(T value) {
    integer_text text;
    char* first = text.chars.data();
    if (value >= 0) *first++ = ' ';
    const auto result = std::to_chars(first, text.chars.data() + text.chars.size(), value);
    text.length = static_cast<std::size_t>(result.ptr - text.chars.data());
    return text;
}

namespace detail {

// Collects one log line in a fixed buffer and hands it to the file in one
// write (longer lines go out in several writes, none lost).
class line_writer {
public:
    void append(std::string_view text);
    void finish();

private:
    std::array<char, 512> buffer_{};
    std::size_t length_ = 0;
};

template <typename T>
void append_part(line_writer& line, const T& part) {
    using U = std::remove_cvref_t<T>;
    static_assert(!std::same_as<U, char>, "write characters as text, not as a char");
    if constexpr (std::same_as<U, bool>) {
        line.append(part ? "TRUE" : "FALSE");
    } else if constexpr (std::integral<U>) {
        line.append(integer_image(part).view());
    } else {
        static_assert(std::convertible_to<const T&, std::string_view>,
                      "a log part is text, an integer or a bool");
        line.append(std::string_view(part));
    }
}

}  // namespace detail

// Writes one line made of the given parts (see the top of this file).
template <typename... Parts>
void log_line(const Parts&... parts) {
    detail::line_writer line;
    (detail::append_part(line, parts), ...);
    line.finish();
}

void flush_log();

// Flushes and closes the log; false when any write to it has failed since
// start_up (the failure reported as flush_log does).
bool close_log();

}  // namespace xboard
