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

class element_file {
public:
    // Opens a regular file for reading, never blocking (name_error when
    // missing, use_error when it is no regular file or cannot be opened).
    static element_file open_read(const std::filesystem::path& path);
    // Opens a regular file for writing, created when absent and never
    // blocking, without emptying it (name_error when the folder is missing,
    // use_error when it is no regular file or cannot be opened).
    static element_file open_write(const std::filesystem::path& path);

    // Empties a file opened for writing: device_error when it fails.
    void empty();

    // Reads element number index (0-based) of total, size bytes: end_error
    // when the file ends before it, data_error when it ends inside it,
    // device_error when the read fails.
    void read(std::uint8_t* out, std::size_t size, std::int64_t index, std::int64_t total);
    // Writes size bytes: device_error when the write does not complete.
    void write(const std::uint8_t* in, std::size_t size);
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
