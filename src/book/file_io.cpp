// Element-wise binary file access for the book files.
#include "book/file_io.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "book/file_errors.hpp"

namespace hashbook {

namespace {

constexpr mode_t new_file_mode = 0666;  // narrowed by the umask, as any new file

[[noreturn]] void raise_open_failure(const std::string& name, int error, const char* missing) {
    if (error == ENOENT || error == ENOTDIR) throw name_error(name + missing);
    throw use_error(name + ": cannot be opened (" + std::strerror(error) + ")");
}

[[noreturn]] void raise_not_regular(const std::string& name) {
    throw use_error(name + ": not a regular file");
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
    std::FILE* f = ::fdopen(fd, mode);
    if (f == nullptr) {
        const int error = errno;
        ::close(fd);
        throw use_error(name + ": cannot be opened (" + std::strerror(error) + ")");
    }
    return f;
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

// Only a regular file is written, for the same reasons; it is not emptied
// here, so that a caller can check every file it writes before it empties
// any. A FIFO without a reader (ENXIO) and a folder (EISDIR) fail the open
// itself.
element_file element_file::open_write(const std::filesystem::path& path) {
    const std::string name = path.string();
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK, new_file_mode);
    if (fd < 0 && (errno == ENXIO || errno == EISDIR)) raise_not_regular(name);
    if (fd < 0) raise_open_failure(name, errno, ": no such folder");
    return element_file(std::unique_ptr<std::FILE, closer>(regular_file(fd, name, "wb")), name);
}

void element_file::empty() {
    if (::ftruncate(::fileno(file_.get()), 0) != 0)
        throw device_error(name_ + ": cannot be emptied (" + std::strerror(errno) + ")");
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
        throw device_error(name_ + ": write failed");
}

void element_file::close() {
    std::FILE* f = file_.release();
    if (f != nullptr && std::fclose(f) != 0) throw device_error(name_ + ": close failed");
}

}  // namespace hashbook
