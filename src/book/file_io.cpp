// Element-wise binary file access for the book files.
#include "book/file_io.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "book/file_errors.hpp"

namespace hashbook {

[[noreturn]] void raise_open_failure(const std::string& name, int error, const char* missing) {
    if (error == ENOENT || error == ENOTDIR) throw name_error(name + missing);
    throw use_error(name + ": cannot be opened (" + std::strerror(error) + ")");
}

[[noreturn]] void raise_not_regular(const std::string& name) {
    throw use_error(name + ": not a regular file");
}

namespace {

// Takes fd over as a stream; the descriptor is closed when that fails.
std::FILE* stream_over(int fd, const std::string& name, const char* mode) {
    std::FILE* f = ::fdopen(fd, mode);
    if (f == nullptr) {
        const int error = errno;
        ::close(fd);
        throw use_error(name + ": cannot be opened (" + std::strerror(error) + ")");
    }
    return f;
}

// Takes over fd, opened on name without blocking, when it is a regular file;
// the descriptor is closed on every error.
std::FILE* regular_file(int fd, const std::string& name, const char* mode) {
    struct stat status {};
    if (::fstat(fd, &status) != 0) {
        const int error = errno;
        ::close(fd);
        throw use_error(name + ": cannot be examined (" + std::strerror(error) + ")");
    }
    if (!S_ISREG(status.st_mode)) {
        ::close(fd);
        raise_not_regular(name);
    }
    return stream_over(fd, name, mode);
}

}  // namespace

// Only a regular file is read: a FIFO would wait for a writer and a device
// may never end. Opened without blocking, the descriptor is looked at before
// anything is read from it.
element_file element_file::open_read(const std::filesystem::path& path) {
    const std::string name = path.string();
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK);
    if (fd < 0) raise_open_failure(name, errno, ": no such file");
    return element_file(std::unique_ptr<std::FILE, closer>(regular_file(fd, name, "rb")), name);
}

element_file element_file::write_to(int fd, std::string name) {
    std::FILE* f = stream_over(fd, name, "wb");
    return element_file(std::unique_ptr<std::FILE, closer>(f), std::move(name));
}

void element_file::read(std::uint8_t* out, std::size_t size, std::int64_t index,
                        std::int64_t total) {
    const std::size_t got = std::fread(out, 1, size, file_.get());
    if (got == size) return;
    const std::string where = " at element " + std::to_string(index + 1) + " of " +
                              std::to_string(total);
    if (std::ferror(file_.get())) throw device_error(name_ + ": read failed" + where);
    if (got == 0) throw end_error(name_ + ": end of file" + where);
    throw data_error(name_ + ": file ends inside an element" + where);
}

void element_file::write(const std::uint8_t* in, std::size_t size) {
    if (std::fwrite(in, 1, size, file_.get()) != size)
        throw device_error(name_ + ": write failed (" + std::strerror(errno) + ")");
}

// A full disk can show only here: the file system may take its blocks at
// the flush.
void element_file::flush_to_disk() {
    if (std::fflush(file_.get()) != 0 || ::fsync(::fileno(file_.get())) != 0)
        throw device_error(name_ + ": write failed (" + std::strerror(errno) + ")");
}

void element_file::close() {
    std::FILE* f = file_.release();
    if (f != nullptr && std::fclose(f) != 0) throw device_error(name_ + ": close failed");
}

}  // namespace hashbook
