// Raw binary files read and written one fixed-size element at a time, with
// each failure turned into the matching book file error.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

namespace hashbook {

// The errors of a file that cannot be opened: name_error when it (or, by
// missing, its folder) does not exist, use_error otherwise.
[[noreturn]] void raise_open_failure(const std::string& name, int error, const char* missing);
// The use_error of a file that is no regular file.
[[noreturn]] void raise_not_regular(const std::string& name);

class element_file {
public:
    // Opens a regular file for reading, never blocking (name_error when
    // missing, use_error when it is no regular file or cannot be opened).
    static element_file open_read(const std::filesystem::path& path);
    // Writes to fd, a file newly created for writing, which it takes over;
    // name is the file's name in error reports.
    static element_file write_to(int fd, std::string name);

    // Reads element number index (0-based) of total, size bytes: end_error
    // when the file ends before it, data_error when it ends inside it,
    // device_error when the read fails.
    void read(std::uint8_t* out, std::size_t size, std::int64_t index, std::int64_t total);
    // Writes size bytes: device_error when the write does not complete.
    void write(const std::uint8_t* in, std::size_t size);
    // Sends everything written to the disk: device_error when it fails.
    void flush_to_disk();
    // Closes the file; a failing close of a written file is a device_error.
    void close();

private:
    struct closer {
        void operator()(std::FILE* f) const { std::fclose(f); }
    };
    element_file(std::unique_ptr<std::FILE, closer> file, std::string name)
        : file_(std::move(file)), name_(std::move(name)) {}

    std::unique_ptr<std::FILE, closer> file_;
    std::string name_;
};

}  // namespace hashbook
