// make_book: builds the opening book files "book.bin" and "booki.bin" from
// games given as text, one game per line: a result ("1-0", "0-1",
// "1/2-1/2", "*") then the moves in coordinate notation from the start
// position ("1-0 e2e4 e7e5 g1f3 ...").
//
//   make_book [--plies N] [--min-share F] [--output DIR] [GAMES]
//   make_book --empty [--output DIR]
//
// GAMES defaults to standard input. --plies takes only the first N plies of
// each game; --min-share leaves out a move that fewer than the share F
// (0..1) of the games playing on from its position play; --empty writes a
// book in which every chain is empty. Faulty lines are reported on standard
// error and skipped; the summary goes to standard output. The book is written
// only from games read to their end and holding at least one game, and the
// pair of files in DIR is replaced whole or not at all: every failure leaves
// it as it was.
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "board/bitboards.hpp"
#include "book/hashbook.hpp"
#include "book/maker.hpp"
#include "common/errors.hpp"
#include "eval/eval.hpp"
#include "hash/hash.hpp"

namespace {

namespace fs = std::filesystem;

constexpr int usage_status = 2;

struct arguments {
    hashbook::maker_options options;
    std::filesystem::path output = ".";
    std::string games;  // empty: standard input
    bool empty = false;
};

[[noreturn]] void usage(std::string_view problem) {
    std::cerr << "make_book: " << problem << "\n"
              << "usage: make_book [--plies N] [--min-share F] [--output DIR] [GAMES]\n"
              << "       make_book --empty [--output DIR]\n";
    std::exit(usage_status);
}

arguments parse(int argc, char** argv) {
    arguments a;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        const auto value = [&]() -> std::string {
            if (i + 1 >= argc) usage(std::string(arg) + " needs a value");
            return argv[++i];
        };
        try {
            if (arg == "--plies") {
                a.options.plies = std::stoi(value());
                if (a.options.plies < 0) usage("--plies must not be negative");
            } else if (arg == "--min-share") {
                a.options.min_share = std::stod(value());
                if (a.options.min_share < 0.0 || a.options.min_share > 1.0)
                    usage("--min-share lies in 0..1");
            } else if (arg == "--output") {
                a.output = value();
            } else if (arg == "--empty") {
                a.empty = true;
            } else if (arg.starts_with("--") || !a.games.empty()) {
                usage("unexpected argument " + std::string(arg));
            } else {
                a.games = arg;
            }
        } catch (const std::logic_error&) {
            usage("bad value for " + std::string(arg));
        }
    }
    return a;
}

// " (reason)", or nothing when there is no reason to give.
std::string because(const std::string& reason) {
    return reason.empty() ? "" : " (" + reason + ")";
}

// Adds the games to the book tables. None, after saying why, when they
// cannot all be read or hold no game: then no book is written.
std::optional<hashbook::maker_summary> read_games(const arguments& a) {
    std::ifstream file;
    if (!a.games.empty()) {
        file.open(a.games);
        if (!file) {
            const int error = errno;
            std::cerr << "make_book: cannot read " << a.games
                      << because(error != 0 ? std::strerror(error) : "") << "\n";
            return std::nullopt;
        }
    }
    std::istream& games = a.games.empty() ? std::cin : file;
    const hashbook::maker_summary s = hashbook::make_book(games, a.options, std::cerr);
    if (!s.read_to_end) {
        std::cerr << "make_book: cannot read " << (a.games.empty() ? "standard input" : a.games)
                  << because(s.read_failure) << "\n";
        return std::nullopt;
    }
    if (s.games == 0) {
        std::cerr << "make_book: no game read, lines skipped " << s.skipped << "\n";
        return std::nullopt;
    }
    return s;
}

// The folders of path that do not exist, deepest first.
std::vector<fs::path> missing_folders(const fs::path& path) {
    std::vector<fs::path> missing;
    std::error_code error;
    for (fs::path p = path; !p.empty(); p = p.parent_path()) {
        if (fs::symlink_status(p, error).type() != fs::file_type::not_found) break;
        missing.push_back(p);
    }
    return missing;
}

void make_folder(const fs::path& folder) {
    std::error_code error;
    fs::create_directories(folder, error);
    if (!error) return;
    const std::string text = folder.string() + ": cannot be created (" + error.message() + ")";
    if (error == std::errc::io_error || error == std::errc::no_space_on_device)
        throw hashbook::device_error(text);
    throw hashbook::use_error(text);
}

// Writes the tables into folder, made with its missing parents. On a
// failure the book already there stays as it was (save_all sees to that),
// and the folders made for it are taken away again.
void save_book(const fs::path& folder) {
    const std::vector<fs::path> made = missing_folders(folder);
    try {
        make_folder(folder);
        hashbook::save_all(folder);
    } catch (...) {
        for (const fs::path& p : made) ::rmdir(p.c_str());  // only an empty folder goes
        throw;
    }
}

int run(const arguments& a) {
    bitboards::start_up();
    eval::start_up();
    hash::start_up();
    hashbook::start_up();

    if (a.empty) {
        save_book(a.output);
        std::cout << "empty book written to " << a.output.string() << "\n";
        return EXIT_SUCCESS;
    }
    const auto s = read_games(a);
    if (!s) return EXIT_FAILURE;
    save_book(a.output);
    std::cout << "games " << s->games << ", lines skipped " << s->skipped << ", positions "
              << s->positions << ", moves left out " << s->moves_left_out
              << ", additions refused (book full) " << s->not_added << "\n";
    return EXIT_SUCCESS;
}

}  // namespace

int main(int argc, char** argv) {
    // Unsynchronised, std::cin reads through a file buffer of its own, which
    // shows a read error as a failed stream; through the C stream it would
    // look like the end of input.
    std::ios::sync_with_stdio(false);
    // A write past the file size limit then fails like any other write,
    // which is reported after the partly written file is taken away, instead
    // of ending the process on the spot.
    std::signal(SIGXFSZ, SIG_IGN);
    const arguments a = parse(argc, argv);
    try {
        return run(a);
    } catch (const std::exception& e) {
        errors::report_uncaught(std::cerr, e);
        return EXIT_FAILURE;
    }
}
