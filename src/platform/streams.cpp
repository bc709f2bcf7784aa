// Closed standard streams opened on /dev/null, so that the log cannot take
// descriptor 1 and mix its lines with the protocol replies.
#include "platform/streams.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <initializer_list>

namespace platform {

namespace {

constexpr const char* null_device = "/dev/null";

bool is_closed(int fd) { return ::fcntl(fd, F_GETFD) == -1 && errno == EBADF; }

}  // namespace

bool open_closed_standard_streams() {
    // In rising order: open takes the lowest free descriptor, which is fd
    // itself once every descriptor below it is open.
    for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        if (!is_closed(fd)) continue;
        const int opened = ::open(null_device, fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
        if (opened == fd) continue;
        if (opened >= 0) ::close(opened);
        return false;
    }
    return true;
}

}  // namespace platform
