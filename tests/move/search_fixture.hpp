// Base of the search tests: the engine's start-ups once, and a fresh log in a
// temporary folder for every test, with the root time test off.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "eval/eval.hpp"
#include "hash/hash.hpp"
#include "protocol/xboard.hpp"

namespace search_test {

class LoggedSearchTest : public ::testing::Test {
protected:
    void SetUp() override {
        static const bool started = [] {
            hash::start_up();
            eval::start_up();
            return true;
        }();
        (void)started;
        std::string pattern =
            (std::filesystem::temp_directory_path() / "gorvinth_search_XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
        xboard::start_up(folder_);
        xboard::xt1 = 40;  // a number of moves: the root time test stays off
        xboard::xt3 = 0;
    }

    void TearDown() override {
        xboard::xt1 = 0;
        if (xboard::file_log.is_open()) xboard::file_log.close();
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }

    // Every line of the log so far.
    std::vector<std::string> log_lines() {
        xboard::flush_log();
        std::ifstream in(folder_ / xboard::log_file_name);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }

    std::filesystem::path folder_;
};

}  // namespace search_test
