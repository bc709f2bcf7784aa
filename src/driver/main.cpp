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
#include "protocol/xboard.hpp"

namespace {

void close_files() {
    if (xboard::file_log.is_open()) {
        xboard::file_log.flush();
        xboard::file_log.close();
    }
    std::cout.flush();
}

}  // namespace

int main() {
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
        return 1;
    }
    close_files();
    return 0;
}
