// A fresh temporary folder holding the engine's log for one test, and the
// reading back of that log's lines.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include <stdlib.h>

#include "protocol/log.hpp"

namespace protocol_test {

class log_folder {
public:
    log_folder() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "gorvinth_protocol_XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
    }
    ~log_folder() {
        if (xboard::file_log.is_open()) xboard::file_log.close();
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    log_folder(const log_folder&) = delete;
    log_folder& operator=(const log_folder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path log_path() const { return path_ / xboard::log_file_name; }

    // The whole file as it stands (no flush is done here).
    std::string text() const {
        std::ifstream in(log_path(), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    // The lines that have reached the file so far (no flush is done here).
    std::vector<std::string> lines() const {
        std::ifstream in(log_path());
        std::vector<std::string> result;
        for (std::string line; std::getline(in, line);) result.push_back(line);
        return result;
    }

private:
    std::filesystem::path path_;
};

}  // namespace protocol_test
