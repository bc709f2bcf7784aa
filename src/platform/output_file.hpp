// An output file stream whose open never waits. A standard file stream opens
// a FIFO with a blocking open, which waits for ever when nobody reads it;
// this one opens without blocking (a FIFO without a reader then fails at
// once) and puts the descriptor back to blocking writes, so that a slow
// reader holds the writer back and nothing is lost.
#pragma once

#include <array>
#include <cstddef>
#include <filesystem>
#include <ostream>
#include <streambuf>

namespace platform {

// A buffered stream buffer over one file descriptor that it owns. While it is
// closed it has no put area, so a write fails at once, as a closed file
// stream's does.
class descriptor_buffer final : public std::streambuf {
public:
    descriptor_buffer() = default;
    ~descriptor_buffer() override;
    descriptor_buffer(const descriptor_buffer&) = delete;
    descriptor_buffer& operator=(const descriptor_buffer&) = delete;

    // Creates or truncates path for writing; false when it cannot be opened
    // now.
    bool open(const std::filesystem::path& path);
    bool is_open() const { return fd_ >= 0; }
    // Writes out what is buffered and closes; false when either failed.
    bool close();

protected:
    int_type overflow(int_type c) override;
    int sync() override;

private:
    // Hands the buffered characters to the descriptor; false on a failed write.
    bool drain();

    static constexpr std::size_t buffer_size = 8192;
    std::array<char, buffer_size> buffer_{};
    int fd_ = -1;
};

// The stream over a descriptor_buffer, with the file stream members that the
// engine uses: open, is_open and close.
class output_file final : public std::ostream {
public:
    output_file() : std::ostream(&buffer_) {}

    // Opens as descriptor_buffer::open does; failbit set when it cannot, the
    // state cleared when it can.
    void open(const std::filesystem::path& path);
    bool is_open() const { return buffer_.is_open(); }
    // Closes; failbit set when a write or the close failed.
    void close();

private:
    descriptor_buffer buffer_;
};

}  // namespace platform
