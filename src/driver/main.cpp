// The engine's entry point: module start-up in the order the modules rely
// on, the driver, and the report of an error that nothing handled.
#include <csignal>
#include <iostream>

#include "board/bitboards.hpp"
#include "book/hashbook.hpp"
#include "common/errors.hpp"
#include "driver/driver.hpp"
#include "eval/eval.hpp"
#include "hash/hash.hpp"
#include "platform/streams.hpp"
#include "protocol/xboard.hpp"

namespace {

constexpr int success_status = 0;
constexpr int failure_status = 1;

// Closes the log and flushes standard output; false when log lines were lost.
bool close_files() {
    const bool log_written = xboard::close_log();
    std::cout.flush();
    return log_written;
}

}  // namespace

int main() {
    // First of all: a standard stream left closed would hand its descriptor
    // to the log. Without /dev/null nothing can be reported.
    if (!platform::open_closed_standard_streams()) return failure_status;
    // A closed output pipe must not kill the engine; writes then just fail.
    std::signal(SIGPIPE, SIG_IGN);
    try {
        bitboards::start_up();
        eval::start_up();
        hash::start_up();
        xboard::start_up();
        hashbook::start_up();
        driver::run();
    } catch (const std::exception& error) {
        close_files();
        errors::report_uncaught(std::cerr, error);
        return failure_status;
    }
    // A lost log is not a success, though the game was played to its end.
    return close_files() ? success_status : failure_status;
}
