// The log file: its creation at start-up, the writing of whole lines, and
// the one report of a log that cannot be written.
#include "protocol/log.hpp"

#include <iostream>

namespace xboard {

platform::output_file file_log;

namespace {

bool write_failed = false;

// The stream keeps its failed state, so a failed write is found by the next
// flush; only the first is reported.
void check_writes() {
    if (write_failed || !file_log.fail()) return;
    write_failed = true;
    std::cerr << log_file_name << ": a write failed; the engine plays on without its log\n";
    std::cerr.flush();
}

}  // namespace

void start_up(const std::filesystem::path& folder) {
    if (file_log.is_open()) file_log.close();
    write_failed = false;
    const std::filesystem::path name = folder / log_file_name;
    // Truncating an earlier log of the same name.
    file_log.open(name);
    if (!file_log.is_open()) throw log_file_error(name.string());
}

void flush_log() {
    file_log.flush();
    check_writes();
}

bool close_log() {
    if (file_log.is_open()) {
        file_log.flush();
        file_log.close();
        check_writes();
    }
    return !write_failed;
}

namespace detail {

void line_writer::append(std::string_view text) {
    while (!text.empty()) {
        if (length_ == buffer_.size()) {
            file_log.write(buffer_.data(), static_cast<std::streamsize>(length_));
            length_ = 0;
        }
        const std::size_t room = buffer_.size() - length_;
        const std::size_t taken = text.copy(buffer_.data() + length_, room);
        length_ += taken;
        text.remove_prefix(taken);
    }
}

void line_writer::finish() {
    append("\n");
    file_log.write(buffer_.data(), static_cast<std::streamsize>(length_));
    length_ = 0;
}

}  // namespace detail

}  // namespace xboard
