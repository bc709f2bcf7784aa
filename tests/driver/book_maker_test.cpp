// The book maker run as a program: it writes a book only from games read to
// their end that hold a game, never blocks on, nor writes through, an output
// file that is not a regular file, and replaces the book whole or not at all.
// Whenever it fails, the book already in the folder stays as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "book/folder_snapshot.hpp"
#include "driver/engine_run.hpp"
#include "platform/fifo.hpp"

namespace {

namespace fs = std::filesystem;
using engine_run::outcome;

const char* const book_files[] = {"book.bin", "booki.bin"};

std::string bytes_of(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class BookMakerRun : public ::testing::Test {
protected:
    engine_run::work_folder folder;

    // An earlier book in the folder, and other games to make a new one from.
    void SetUp() override {
        engine_run::make_book(folder.path(), "1-0 e2e4 e7e5 g1f3\n");
        for (const char* name : book_files) earlier_.push_back(bytes_of(folder.path() / name));
        std::ofstream(folder.path() / "games.txt") << "0-1 d2d4 d7d5\n";
    }

    bool kept(std::size_t file) const {
        return bytes_of(folder.path() / book_files[file]) == earlier_[file];
    }
    void put_back(std::size_t file) const {
        fs::remove(folder.path() / book_files[file]);
        std::ofstream(folder.path() / book_files[file], std::ios::binary) << earlier_[file];
    }

    // The folder's entries but the book maker's own output.
    std::map<std::string, std::string> snapshot() const {
        return book_test::folder_snapshot(folder.path(), {"stdout.txt", "stderr.txt"});
    }

    std::vector<std::string> earlier_;
};

TEST_F(BookMakerRun, GamesThatCannotBeReadOrHoldNoGameAreReportedAndWriteNothing) {
    fs::create_directory(folder.path() / "games");
    std::ofstream(folder.path() / "games.pgn") << "[Event \"x\"]\n1. e4 e5 2. Nf3 1-0\n";
    const struct {
        const char* arguments;
        const char* input;
        int status;
        const char* err;
    } cases[] = {
        {"--output . games", "/dev/null", 1, "make_book: cannot read games (Is a directory)\n"},
        {"--output .", "games", 1, "make_book: cannot read standard input (Is a directory)\n"},
        {"--output . absent.txt", "/dev/null", 1,
         "make_book: cannot read absent.txt (No such file or directory)\n"},
        {"--output . games.pgn", "/dev/null", 1,
         "line 1: no result \"[Event\", line skipped\n"
         "line 2: no result \"1.\", line skipped\n"
         "make_book: no game read, lines skipped 2\n"},
        {"--output .", "/dev/null", 1, "make_book: no game read, lines skipped 0\n"},
        {"--output . games.txt", "/dev/null", 0, ""},  // readable: a new book
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.arguments) + " < " + c.input);
        const outcome o = engine_run::run_book_maker(folder.path(), c.arguments, c.input);
        EXPECT_EQ(o.status, c.status);
        EXPECT_EQ(o.err, c.err);
        EXPECT_EQ(o.out.empty(), c.status != 0) << o.out;
        EXPECT_EQ(kept(0), c.status != 0);
        EXPECT_EQ(kept(1), c.status != 0);
    }
}

// A save that fails part-way (a write past the file size limit, a folder
// that cannot be made) is reported, and leaves the folder exactly as it was:
// the earlier book and nothing else, not even a folder made for the book.
TEST_F(BookMakerRun, FailedSaveLeavesTheFolderAsItWas) {
    const std::string too_large = "write failed (File too large)\n";
    const struct {
        const char* setup;
        const char* arguments;
        std::string err;
    } cases[] = {
        {"ulimit -f 100", "--output . games.txt",
         "\nraised DEVICE_ERROR : ./book.bin: " + too_large},
        {"trap '' XFSZ; ulimit -f 100", "--output . games.txt",
         "\nraised DEVICE_ERROR : ./book.bin: " + too_large},
        {"ulimit -f 100", "--empty --output .", "\nraised DEVICE_ERROR : ./book.bin: " + too_large},
        {"ulimit -f 100", "--output new/folder games.txt",
         "\nraised DEVICE_ERROR : new/folder/book.bin: " + too_large},
        {"", "--output games.txt/folder games.txt",
         "\nraised USE_ERROR : games.txt/folder: cannot be created (Not a directory)\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.setup) + "; make_book " + c.arguments);
        const auto before = snapshot();
        const outcome o =
            engine_run::run_book_maker(folder.path(), c.arguments, "/dev/null", c.setup);
        EXPECT_EQ(o.status, 1);
        EXPECT_EQ(o.err, c.err);
        EXPECT_EQ(o.out, "");
        EXPECT_EQ(snapshot(), before);
    }
}

TEST_F(BookMakerRun, OutputThatIsNotARegularFileIsRefusedWithoutBlocking) {
    for (std::size_t file = 0; file < 2; ++file) {
        for (const bool read : {false, true}) {
            const fs::path path = folder.path() / book_files[file];
            SCOPED_TRACE(std::string(book_files[file]) + (read ? " read" : " unread"));
            fs::remove(path);
            platform_test::make_fifo(path);
            std::optional<platform_test::fifo_reader> reader;
            if (read) reader.emplace(path);
            const outcome o = engine_run::run_book_maker(folder.path(), "--output . games.txt");
            EXPECT_EQ(o.status, 1);  // 124: blocked until stopped
            EXPECT_EQ(o.err, std::string("\nraised USE_ERROR : ./") + book_files[file] +
                                 ": not a regular file\n");
            EXPECT_TRUE(kept(1 - file));
            if (reader) {
                EXPECT_EQ(reader->take(), "");
            }
            reader.reset();
            put_back(file);
        }
    }
}

}  // namespace
