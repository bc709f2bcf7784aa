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
// only from games read to their end: input that cannot be read leaves the
// book in DIR as it was.
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <string_view>

#include "board/bitboards.hpp"
#include "book/hashbook.hpp"
#include "book/maker.hpp"
#include "common/errors.hpp"
#include "eval/eval.hpp"
#include "hash/hash.hpp"

namespace {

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

int run(const arguments& a) {
    bitboards::start_up();
    eval::start_up();
    hash::start_up();
    hashbook::start_up();

    if (a.empty) {
        std::filesystem::create_directories(a.output);
        hashbook::save_all(a.output);
        std::cout << "empty book written to " << a.output.string() << "\n";
        return EXIT_SUCCESS;
    }

    std::ifstream file;
    if (!a.games.empty()) {
        file.open(a.games);
        if (!file) {
            std::cerr << "make_book: cannot read " << a.games << "\n";
            return EXIT_FAILURE;
        }
    }
    std::istream& games = a.games.empty() ? std::cin : file;
    const hashbook::maker_summary s = hashbook::make_book(games, a.options, std::cerr);
    if (!s.read_to_end) {
        std::cerr << "make_book: cannot read " << (a.games.empty() ? "standard input" : a.games)
                  << "\n";
        return EXIT_FAILURE;
    }
    std::filesystem::create_directories(a.output);
    hashbook::save_all(a.output);
    std::cout << "games " << s.games << ", lines skipped " << s.skipped << ", positions "
              << s.positions << ", moves left out " << s.moves_left_out
              << ", additions refused (book full) " << s.not_added << "\n";
    return EXIT_SUCCESS;
}

}  // namespace

int main(int argc, char** argv) {
    // Unsynchronised, std::cin reads through a file buffer of its own, which
    // shows a read error as a failed stream; through the C stream it would
    // look like the end of input.
    std::ios::sync_with_stdio(false);
    const arguments a = parse(argc, argv);
    try {
        return run(a);
    } catch (const std::exception& e) {
        errors::report_uncaught(std::cerr, e);
        return EXIT_FAILURE;
    }
}
