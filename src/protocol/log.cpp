// The log file: its creation at start-up and the writing of whole lines.
#include "protocol/log.hpp"

namespace xboard {

std::ofstream file_log;

void start_up(const std::filesystem::path& folder) {
    if (file_log.is_open()) file_log.close();
    const std::filesystem::path name = folder / log_file_name;
    // Text output, truncating an earlier log of the same name.
    file_log.open(name, std::ios::out | std::ios::trunc);
    if (!file_log.is_open()) throw log_file_error(name.string());
}

void flush_log() { file_log.flush(); }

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
