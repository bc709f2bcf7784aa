// Process runner for the end-to-end tests of the engine.
#include "driver/engine_run.hpp"

#include <sys/wait.h>

#include <array>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace engine_run {

namespace fs = std::filesystem;

namespace {

// GORVINTH_BINARY_DIR is a compile-time definition naming the build folder that holds both the
// engine and the book maker.
const fs::path engine_binary = fs::path(GORVINTH_BINARY_DIR) / "gorvinth";
// An engine that hangs is stopped after this long and reports status 124.
constexpr const char* hang_limit = "timeout 120 ";
const fs::path book_maker = fs::path(GORVINTH_BINARY_DIR) / "make_book";

std::string slurp(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// std::system returns a wait status. A shell that could not start (-1) and a child ended by a
// signal both come back as -1. Only a normal exit yields its 0 to 255 code, including 124 when
// timeout stops a hang.
int run_shell(const std::string& command) {
    const int raw = std::system(command.c_str());
    if (raw == -1 || !WIFEXITED(raw)) return -1;
    return WEXITSTATUS(raw);
}

// Wraps the path in single quotes so the shell takes blanks and most special characters literally.
std::string quoted(const fs::path& p) {
    std::string text(1, '\'');
    text.append(p.string());
    text.push_back('\'');
    return text;
}

}  // namespace

namespace {

// Any non-zero status, including 124 from a hang, becomes an exception carrying the arguments and
// the book maker's standard error, so a fixture's SetUp stops at once.
void make_book_with(const fs::path& folder, const std::string& arguments) {
    const outcome made = run_book_maker(folder, arguments);
    if (made.status != 0) throw std::runtime_error("book maker failed: " + arguments + made.err);
}

}  // namespace

void make_empty_book(const fs::path& folder) { make_book_with(folder, "--empty --output ."); }

void make_book(const fs::path& folder, const std::string& games) {
    std::ofstream(folder / "games.txt") << games;
    make_book_with(folder, "--output . games.txt");
}

outcome run_book_maker(const fs::path& folder, const std::string& arguments,
                       const std::string& input, const std::string& setup) {
    // The setup commands run in the same shell before timeout, so a limit such as ulimit -f also
    // holds for the book maker. With an empty setup no "; " is added. Example: cd '/tmp/x' &&
    // ulimit -f 100; timeout 120 '.../make_book' --output . < '/dev/null' > stdout.txt 2>
    // stderr.txt.
    const std::string command = "cd " + quoted(folder) + " && " +
                                (setup.empty() ? "" : setup + "; ") + hang_limit + quoted(book_maker) +
                                " " + arguments + " < " + quoted(fs::path(input)) +
                                " > stdout.txt 2> stderr.txt";
    outcome result;
    result.status = run_shell(command);
    // stdout.txt and stderr.txt stay in the folder after the run, and the next run in the same
    // folder overwrites them.
    result.out = slurp(folder / "stdout.txt");
    result.err = slurp(folder / "stderr.txt");
    return result;
}

outcome run(const fs::path& folder, const std::string& script) {
    return run_with_closed_stream(folder, script, -1);
}

outcome run_with_closed_stream(const fs::path& folder, const std::string& script, int closed) {
    std::ofstream(folder / "input.txt", std::ios::binary) << script;
    // Indexes 0, 1 and 2 match the standard stream numbers, so closed picks which redirection is
    // swapped for a close. A closed value above 2 makes at() throw std::out_of_range.
    std::array<std::string, 3> streams = {"< input.txt", "> stdout.txt", "2> stderr.txt"};
    const std::array<std::string, 3> closing = {"<&-", ">&-", "2>&-"};
    if (closed >= 0) {
        const auto i = static_cast<std::size_t>(closed);
        streams.at(i) = closing.at(i);
    }
    const std::string command = "cd " + quoted(folder) + " && " + hang_limit +
                                quoted(engine_binary) + " " + streams[0] + " " + streams[1] + " " +
                                streams[2];
    outcome result;
    result.status = run_shell(command);
    result.out = slurp(folder / "stdout.txt");
    result.err = slurp(folder / "stderr.txt");
    // The engine writes its log into the folder it runs in. read_lines gives an empty list when no
    // log was made.
    result.log = read_lines(folder / "gorvinth_log.txt");
    return result;
}

outcome run_into_closed_pipe(const fs::path& folder, const std::string& script) {
    std::ofstream(folder / "input.txt", std::ios::binary) << script;
    // The reader ("true") ends at once; the input comes a moment later, so
    // the engine's first reply meets a pipe without a reader. The engine's
    // own status is kept in a file, since the pipeline reports the reader's.
    const std::string command = "cd " + quoted(folder) + " && { sleep 0.3; cat input.txt; } | { " +
                                quoted(engine_binary) +
                                " 2> stderr.txt; echo $? > status.txt; } | true";
    outcome result;
    run_shell(command);
    result.err = slurp(folder / "stderr.txt");
    result.log = read_lines(folder / "gorvinth_log.txt");
    const std::string status = slurp(folder / "status.txt");
    // status.txt is empty when the engine's block never ran its echo, which gives -1. std::stoi
    // ignores the newline that echo adds.
    result.status = status.empty() ? -1 : std::stoi(status);
    return result;
}

std::vector<std::string> read_lines(const fs::path& file) {
    std::vector<std::string> lines;
    // A device in place of the file (/dev/full reads as endless zeros).
    if (!fs::is_regular_file(file)) return lines;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

}  // namespace engine_run
