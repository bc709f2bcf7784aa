// Standard streams closed at start-up, in a child process each: after the
// call every closed one is open on /dev/null, the open ones are untouched,
// and the next file opened takes a descriptor above 2.
#include "platform/streams.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

constexpr int standard_count = 3;

bool same_file(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_rdev == b.st_rdev;
}

// Runs in the child: exits 0 when every check holds, else the failing step.
[[noreturn]] void close_then_open(const std::vector<int>& closed) {
    struct stat before[standard_count] {}, after {}, null_device {};
    for (int fd = 0; fd < standard_count; ++fd) ::fstat(fd, &before[fd]);
    for (const int fd : closed) ::close(fd);
    if (!platform::open_closed_standard_streams()) ::_exit(1);
    if (::stat("/dev/null", &null_device) != 0) ::_exit(2);
    for (int fd = 0; fd < standard_count; ++fd) {
        const bool was_closed = std::find(closed.begin(), closed.end(), fd) != closed.end();
        if (::fstat(fd, &after) != 0) ::_exit(3);
        if (!same_file(after, was_closed ? null_device : before[fd])) ::_exit(4);
    }
    const int next = ::open("/dev/null", O_RDONLY);
    ::_exit(next >= standard_count ? 0 : 5);
}

TEST(StandardStreams, ClosedOnesAreOpenedOnTheNullDevice) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const struct {
        const char* name;
        std::vector<int> closed;
    } cases[] = {{"none", {}},        {"input", {0}},        {"output", {1}},
                 {"error", {2}},      {"input and error", {0, 2}}, {"all", {0, 1, 2}}};
    for (const auto& c : cases) {
        EXPECT_EXIT(close_then_open(c.closed), ::testing::ExitedWithCode(0), "") << c.name;
    }
}

}  // namespace
