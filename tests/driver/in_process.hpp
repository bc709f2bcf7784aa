// The engine's modules started inside the test process, with the log and an
// empty book in a temporary folder, for tests that drive the driver's steps
// one by one.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "board/bitboards.hpp"
#include "book/hashbook.hpp"
#include "driver/driver.hpp"
#include "driver/engine_run.hpp"
#include "eval/eval.hpp"
#include "hash/hash.hpp"
#include "platform/deadline.hpp"
#include "protocol/xboard.hpp"

namespace driver_test {

class InProcess : public ::testing::Test {
protected:
    engine_run::work_folder folder;
    driver::driver_state d;

    void SetUp() override {
        bitboards::start_up();
        eval::start_up();
        hash::start_up();
        xboard::start_up(folder.path());
        hashbook::start_up();
        hashbook::save_all(folder.path());
        driver::start_game(d, folder.path());
        xboard::xt1 = 0;
        xboard::xt2 = 0;
        xboard::xt3 = 0;
        xboard::xboard_force = false;
    }
    void TearDown() override {
        platform::testing::expire_at_cancellation_point(0);
        platform::disarm_deadline();
        console::use_standard_streams();
    }

    // The log as the file holds it now, without flushing first.
    std::vector<std::string> log_on_disk() {
        return folder.lines();
    }
    std::vector<std::string> log() {
        xboard::flush_log();
        return log_on_disk();
    }
};

struct position_copy {
    bitboards::saved_state state;
    std::array<piece_code, bitboards::board_squares> board;
};

inline position_copy copy_position() {
    position_copy copy;
    bitboards::save_state(copy.state);
    copy.board = bitboards::chess_board;
    return copy;
}

inline bool same_position(const position_copy& a, const position_copy& b) {
    return std::memcmp(&a.state, &b.state, sizeof a.state) == 0 && a.board == b.board;
}

}  // namespace driver_test
