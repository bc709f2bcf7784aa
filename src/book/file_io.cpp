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

[[noreturn]] void raise_open_failure(const std::string& name, int error, const char* missing) {
    if (error == ENOENT || error == ENOTDIR) throw name_error(name + missing);
    throw use_error(name + ": cannot be opened (" + std::strerror(error) + ")");
}

[[noreturn]] void raise_not_regular(const std::string& name) {
    throw use_error(name + ": not a regular file");
}

}  // namespace

// Only a regular file is read: a FIFO would wait for a writer and a device
// may never end. Opened without blocking, the descriptor is looked at before
// anything is read from it.
element_file element_file::open_read(const std::filesystem::path& path) {
    const std::string name = path.string();
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK);
    if (fd < 0) raise_open_failure(name, errno, ": no such file");
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        raise_not_regular(name);
    }
    std::FILE* f = ::fdopen(fd, "rb");
    if (f == nullptr) {
        const int error = errno;
        ::close(fd);
        raise_open_failure(name, error, ": no such file");
    }
    return element_file(std::unique_ptr<std::FILE, closer>(f), name);
}

element_file element_file::create(const std::filesystem::path& path) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) raise_open_failure(path.string(), errno, ": no such folder");
    return element_file(std::unique_ptr<std::FILE, closer>(f), path.string());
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
