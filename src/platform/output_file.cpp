// The non-blocking open and the buffered writes of output_file.
#include "platform/output_file.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/file_mode.hpp"

namespace platform {

descriptor_buffer::~descriptor_buffer() { close(); }

bool descriptor_buffer::open(const std::filesystem::path& path) {
    if (is_open()) return false;
    // O_NONBLOCK makes opening a FIFO with no reader fail at once instead of waiting.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK, new_file_mode);
    if (fd < 0) return false;
    const int flags = ::fcntl(fd, F_GETFL);
    // Writes must block again. If the flag cannot be cleared, the descriptor is closed and fd_
    // stays -1.
    if (flags == -1 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == -1) {
        ::close(fd);
        return false;
    }
    fd_ = fd;
    // The put area exists only while open, so a write to a closed buffer reaches overflow, which
    // returns eof.
    setp(buffer_.data(), buffer_.data() + buffer_.size());
    return true;
}

bool descriptor_buffer::drain() {
    const char* next = pbase();
    const char* const end = pptr();
    bool written = true;
    while (next < end) {
        const ssize_t n = ::write(fd_, next, static_cast<std::size_t>(end - next));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            written = false;  // what is left is dropped: the stream reports the loss
            break;
        }
        next += n;
    }
    // The put area is reset even after a failed write, so unsent characters are dropped and later
    // writes start empty.
    setp(buffer_.data(), buffer_.data() + buffer_.size());
    return written;
}

descriptor_buffer::int_type descriptor_buffer::overflow(int_type c) {
    if (!is_open() || !drain()) return traits_type::eof();
    // An eof argument is a plain flush; not_eof reports that it succeeded.
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
    return c;
}

// Closed, nothing is buffered (every write fails at once), so there is
// nothing to send.
int descriptor_buffer::sync() { return !is_open() || drain() ? 0 : -1; }

bool descriptor_buffer::close() {
    if (!is_open()) return false;
    const bool drained = drain();
    // Close is attempted even when draining failed, and fd_ is reset in both cases.
    const bool closed = ::close(fd_) == 0;
    fd_ = -1;
    setp(nullptr, nullptr);
    return drained && closed;
}

void output_file::open(const std::filesystem::path& path) {
    if (buffer_.open(path)) {
        // A successful open also clears a failbit left by an earlier failure.
        clear();
    } else {
        setstate(failbit);
    }
}

void output_file::close() {
    if (!buffer_.close()) setstate(failbit);
}

}  // namespace platform
