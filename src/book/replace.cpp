// The replacement of a book file through a temporary file beside it.
#include "book/replace.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "book/file_errors.hpp"
#include "platform/file_mode.hpp"

namespace hashbook {

namespace fs = std::filesystem;

namespace {

constexpr const char* missing_folder = ": no such folder";
constexpr int max_link_hops = 40;  // the system's own limit for a path
constexpr int max_temporary_names = 100;
constexpr mode_t permission_bits = 0777;

// The file that a write through path reaches: symbolic links followed, to
// the end of the chain even when its last target does not exist yet (a write
// would create it there).
fs::path link_target(const fs::path& path, const std::string& name) {
    fs::path p = path;
    for (int hops = 0; hops <= max_link_hops; ++hops) {
        struct stat status {};
        if (::lstat(p.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return p;
        std::error_code error;
        const fs::path next = fs::read_symlink(p, error);
        if (error) raise_open_failure(name, error.value(), missing_folder);
        p = p.parent_path() / next;  // an absolute target replaces the whole path
    }
    raise_open_failure(name, ELOOP, missing_folder);
}

[[noreturn]] void raise_not_replaced(const std::string& name, int error) {
    if (error == ENOENT || error == ENOTDIR) throw name_error(name + missing_folder);
    throw use_error(name + ": cannot be replaced (" + std::strerror(error) + ")");
}

}  // namespace

file_replacement::file_replacement(const fs::path& path)
    : name_(path.string()), target_(link_target(path, name_)) {
    struct stat status {};
    if (::stat(target_.c_str(), &status) == 0) {
        if (!S_ISREG(status.st_mode)) raise_not_regular(name_);
        // A file that may not be written is refused, though the rename could
        // replace it: a read-only book stays protected.
        if (::faccessat(AT_FDCWD, target_.c_str(), W_OK, AT_EACCESS) != 0)
            raise_open_failure(name_, errno, missing_folder);
        existing_ = status;
    } else if (errno != ENOENT) {
        raise_open_failure(name_, errno, missing_folder);
    }
    std::error_code error;
    place_ = fs::weakly_canonical(target_, error);
    if (error) place_ = target_.lexically_normal();
}

file_replacement::~file_replacement() {
    file_.reset();
    // Nothing can be reported from here; a failed removal leaves one file
    // with a name of our own beside the book, which is as it was.
    if (!temporary_.empty()) ::unlink(temporary_.c_str());
}

bool file_replacement::same_file(const file_replacement& other) const {
    if (place_ == other.place_) return true;
    return existing_ && other.existing_ && existing_->st_dev == other.existing_->st_dev &&
           existing_->st_ino == other.existing_->st_ino;
}

element_file& file_replacement::start() {
    const mode_t mode = existing_ ? existing_->st_mode & permission_bits : platform::new_file_mode;
    const std::string prefix =
        target_.filename().string() + ".tmp-" + std::to_string(::getpid()) + "-";
    for (int n = 1; n <= max_temporary_names; ++n) {
        const fs::path candidate = target_.parent_path() / (prefix + std::to_string(n));
        const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL, mode);
        if (fd < 0 && errno == EEXIST) continue;
        if (fd < 0) raise_not_replaced(name_, errno);
        temporary_ = candidate;
        // The umask may have narrowed the bits of the file that is replaced.
        if (existing_ && ::fchmod(fd, mode) != 0) {
            const int error = errno;
            ::close(fd);
            raise_not_replaced(name_, error);
        }
        file_.emplace(element_file::write_to(fd, name_));
        return *file_;
    }
    raise_not_replaced(name_, EEXIST);
}

void file_replacement::finish() {
    file_->flush_to_disk();
    file_->close();
    file_.reset();
}

void file_replacement::commit() {
    if (::rename(temporary_.c_str(), target_.c_str()) != 0) raise_not_replaced(name_, errno);
    temporary_.clear();
}

}  // namespace hashbook
