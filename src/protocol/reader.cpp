// Reading protocol lines, echoing them to the log, and interpreting them.
#include "protocol/reader.hpp"

#include <algorithm>
#include <array>
#include <cstddef>

#include "platform/deadline.hpp"
#include "protocol/console.hpp"
#include "protocol/log.hpp"
#include "protocol/number.hpp"
#include "protocol/state.hpp"

namespace xboard {

namespace {

constexpr char blank = ' ';
constexpr std::string_view feature_line =
    "feature playother=0 draw=0 analyze=0 colors=0 ping=0 setboard=1 usermove=1 "
    "reuse=0 sigint=0 sigterm=0 setboard=1 done=1";
constexpr std::string_view malformed_move = "Error (malformed move): ";
constexpr std::string_view missing_position = "Error (missing position): ";

constexpr int board_width = 8;

// Index of the first blank at or after start, or the line's length when
// there is none (also when start lies past the end).
std::size_t find_next(std::string_view line, std::size_t start) {
    if (start >= line.size()) return line.size();
    const std::size_t found = line.find(blank, start);
    return found == std::string_view::npos ? line.size() : found;
}

// The text from start to the end of the line; empty past the end.
std::string_view tail(std::string_view line, std::size_t start) {
    return start >= line.size() ? std::string_view{} : line.substr(start);
}

bool is_file(char c) { return c >= 'a' && c <= 'h'; }
bool is_rank(char c) { return c >= '1' && c <= '8'; }

std::int32_t square_of(char file, char rank) {
    return (file - 'a') + board_width * (rank - '1');
}

// Lines that end without their own flush send the log, then the console.
bool flush_both() {
    flush_log();
    console::flush_output();
    return false;
}

// A refused command: answered on the console and logged; reading goes on.
bool refuse(std::string_view reason, std::string_view line) {
    std::array<char, console::line_capacity + 64> text{};
    const std::size_t length = std::min(reason.size() + line.size(), text.size());
    const std::size_t head = reason.copy(text.data(), text.size());
    line.copy(text.data() + head, length - head);
    const std::string_view answer(text.data(), length);
    console::write_line(answer);
    log_line(answer);
    return flush_both();
}

bool user_move(std::string_view line, std::string_view rest) {
    constexpr std::size_t move_length = 4;
    if (rest.size() < move_length || !is_file(rest[0]) || !is_rank(rest[1]) ||
        !is_file(rest[2]) || !is_rank(rest[3])) {
        return refuse(malformed_move, line);
    }
    // Anything after the four characters (a promotion letter) is ignored.
    xboard_from = square_of(rest[0], rest[1]);
    xboard_to = square_of(rest[2], rest[3]);
    log_line(xboard_from, xboard_to);
    flush_log();
    return true;
}

bool set_board(std::string_view line, std::string_view rest) {
    if (rest.empty()) return refuse(missing_position, line);
    log_line("Fen:", rest);
    flush_log();
    const std::size_t kept = std::min(rest.size(), xboard_fen.size());
    rest.copy(xboard_fen.data(), kept);
    xboard_fen_last = static_cast<std::int32_t>(kept);
    return true;
}

// The base time of "level", in whole minutes: a plain number, or
// minutes:seconds as interfaces send it (the seconds must be 0..59).
std::int32_t base_minutes(std::string_view field) {
    constexpr std::int32_t seconds_per_minute = 60;
    const std::size_t colon = field.find(':');
    if (colon == std::string_view::npos) return text_to_integer(field);
    const std::int32_t minutes = text_to_integer(field.substr(0, colon));
    const std::int32_t seconds = text_to_integer(field.substr(colon + 1));
    if (seconds < 0 || seconds >= seconds_per_minute) {
        throw number_error("level: seconds out of range");
    }
    return minutes;
}

// The field that begins at start and ends before the next blank (or at the
// line's end); start then moves past that blank. Empty past the end.
std::string_view next_field(std::string_view line, std::size_t& start) {
    const std::size_t end = find_next(line, start);
    const std::string_view field =
        start < end ? line.substr(start, end - start) : std::string_view{};
    start = end + 1;
    return field;
}

bool level(std::string_view line, std::size_t first_blank) {
    // Every field is stored as soon as it is converted, so a failing field
    // leaves the earlier ones set; a fourth field is ignored.
    std::size_t start = first_blank + 1;
    xt1 = text_to_integer(next_field(line, start));
    xt2 = base_minutes(next_field(line, start));
    xt3 = text_to_integer(next_field(line, start));
    log_line("t1,t2,t3:", xt1, xt2, xt3);
    return flush_both();
}

}  // namespace

bool do_command(std::string_view line) {
    const std::size_t first_blank = find_next(line, 0);
    const std::string_view word = line.substr(0, first_blank);
    const std::string_view rest = tail(line, first_blank + 1);

    if (word == "xboard") {
        console::write_line("");
        return flush_both();
    }
    if (line == "protover 2") {
        console::write_line(feature_line);
        return flush_both();
    }
    if (line == "quit") {
        log_line("raising sortie");
        flush_log();
        throw sortie("xboard:50");
    }
    if (word == "usermove") return user_move(line, rest);
    if (word == "setboard") return set_board(line, rest);
    if (line == "go") {
        xboard_from = from_go;
        xboard_to = from_go;
        xboard_force = false;
        log_line(xboard_from, from_go);
        flush_log();
        return true;
    }
    if (line == "force") {
        xboard_force = true;
        log_line("force");
        flush_log();
        return false;
    }
    if (word == "time") {
        xtime = text_to_integer(rest);
        log_line("time:", xtime);
        return flush_both();
    }
    if (word == "level") return level(line, first_blank);
    return flush_both();
}

void read_xboard(move_pair announce) {
    try {
        if (announce.from != no_square) {
            const std::array<char, 9> text = {
                'm', 'o', 'v', 'e', ' ',
                static_cast<char>('a' + (announce.from & (board_width - 1))),
                static_cast<char>('1' + announce.from / board_width),
                static_cast<char>('a' + (announce.to & (board_width - 1))),
                static_cast<char>('1' + announce.to / board_width)};
            console::write_line(std::string_view(text.data(), text.size()));
            console::flush_output();
        }
        xboard_fen_last = 0;

        console::line_buffer buffer;
        for (;;) {
            const std::int32_t length = console::read_line(buffer);
            if (length == 0) continue;
            const std::string_view line(buffer.data(), static_cast<std::size_t>(length));
            log_line(line);
            flush_log();
            if (do_command(line)) break;
        }
        if (xboard_fen_last != 0) xboard_from = from_setboard;
    } catch (const platform::deadline_expired&) {
        throw;
    } catch (...) {
        log_line("exception");
        flush_log();
        xboard_from = from_sortie;
        xboard_to = from_sortie;
    }
}

}  // namespace xboard
