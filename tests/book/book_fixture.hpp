// Shared set-up of the book tests: a fresh temporary folder per test that
// holds the log and the book files, the tables reset by the module's
// start-up at a fixed local date (so the generator's draws repeat), and
// helpers to read the log and to write files of a given length.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "book/hashbook.hpp"
#include "protocol/log.hpp"

namespace book_test {

inline const platform::local_date fixed_date{2024, 3, 17, 45296.25};

class book_fixture : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        folder_ = std::filesystem::temp_directory_path() /
                  (std::string("gorvinth_book_") + info->test_suite_name() + "_" + info->name());
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
        xboard::start_up(folder_);
        hashbook::start_up_at(fixed_date);
    }
    void TearDown() override {
        xboard::file_log.close();
        std::filesystem::remove_all(folder_);
    }

    const std::filesystem::path& folder() const { return folder_; }

    // The lines of the log written so far (flushed first).
    std::vector<std::string> log_lines() const {
        xboard::flush_log();
        std::ifstream in(folder_ / xboard::log_file_name);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }

    // The log lines written from now on are those after this mark.
    std::size_t log_mark() const { return log_lines().size(); }
    std::vector<std::string> log_since(std::size_t mark) const {
        auto lines = log_lines();
        return {lines.begin() + static_cast<std::ptrdiff_t>(mark), lines.end()};
    }

    std::vector<char> read_file(const std::string& name) const {
        std::ifstream in(folder_ / name, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    void write_file(const std::string& name, const std::vector<char>& bytes) const {
        std::ofstream out(folder_ / name, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }

private:
    std::filesystem::path folder_;
};

}  // namespace book_test
