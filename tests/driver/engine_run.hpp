// Runs the built engine as a separate process in a fresh temporary folder,
// feeding it a script on standard input, and collects what it leaves:
// standard output, standard error, the log lines and the exit status.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "protocol/log_folder.hpp"

namespace engine_run {

struct outcome {
    std::string out;
    std::string err;
    std::vector<std::string> log;  // lines of gorvinth_log.txt
    int status = -1;
};

// A fresh temporary folder, removed with its contents when the object goes.
using work_folder = protocol_test::log_folder;

// Writes an empty book ("book.bin" and "booki.bin") into folder.
void make_empty_book(const std::filesystem::path& folder);
// Writes a book made from games (one per line, result then moves).
void make_book(const std::filesystem::path& folder, const std::string& games);

// Runs the book maker in folder with the given arguments (quoted as needed)
// and standard input, after the shell commands setup (a resource limit, say;
// none when empty); log stays empty. A run that hangs is stopped after two
// minutes with status 124.
outcome run_book_maker(const std::filesystem::path& folder, const std::string& arguments,
                       const std::string& input = "/dev/null", const std::string& setup = "");

// Runs the engine in folder with script on standard input; a run that
// hangs is stopped after two minutes with status 124.
outcome run(const std::filesystem::path& folder, const std::string& script);

// Runs the engine as run does, but with the standard stream closed (0 input,
// 1 output, 2 error; -1 none) left closed at its start.
outcome run_with_closed_stream(const std::filesystem::path& folder, const std::string& script,
                               int closed);

// Runs the engine in folder with script on standard input and its standard
// output into a pipe whose reader has already gone; out stays empty.
outcome run_into_closed_pipe(const std::filesystem::path& folder, const std::string& script);

// The lines of file; none when it is not a regular file.
std::vector<std::string> read_lines(const std::filesystem::path& file);

}  // namespace engine_run
