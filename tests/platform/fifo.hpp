// FIFOs for the tests of files that must never block: one made in place of a
// file, and a reader that holds its read end open from before any writer
// comes, so that a writer finds a reader and what it writes waits in the
// pipe (64 KiB at most) until the test takes it.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace platform_test {

inline void make_fifo(const std::filesystem::path& path) {
    if (::mkfifo(path.c_str(), S_IRUSR | S_IWUSR) != 0)
        throw std::runtime_error("mkfifo failed: " + path.string());
}

class fifo_reader {
public:
    explicit fifo_reader(const std::filesystem::path& path)
        : fd_(::open(path.c_str(), O_RDONLY | O_NONBLOCK)) {
        if (fd_ < 0) throw std::runtime_error("cannot read the FIFO " + path.string());
    }
    ~fifo_reader() { ::close(fd_); }
    fifo_reader(const fifo_reader&) = delete;
    fifo_reader& operator=(const fifo_reader&) = delete;

    // Everything written so far (the read stops where the pipe is empty).
    std::string take() {
        std::string text;
        std::array<char, 4096> chunk{};
        for (ssize_t n; (n = ::read(fd_, chunk.data(), chunk.size())) > 0;) {
            text.append(chunk.data(), static_cast<std::size_t>(n));
        }
        return text;
    }

private:
    int fd_;
};

}  // namespace platform_test
