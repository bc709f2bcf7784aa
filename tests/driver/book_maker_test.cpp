// The book maker run as a program: it writes a book only from games read to
// their end, and never blocks on, nor writes through, an output file that is
// not a regular file. Either way the book already in the folder stays whole.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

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

    std::vector<std::string> earlier_;
};

TEST_F(BookMakerRun, GamesThatCannotBeReadAreReportedAndWriteNothing) {
    fs::create_directory(folder.path() / "games");
    const struct {
        const char* arguments;
        const char* input;
        int status;
        const char* err;
    } cases[] = {
        {"--output . games", "/dev/null", 1, "make_book: cannot read games\n"},
        {"--output .", "games", 1, "make_book: cannot read standard input\n"},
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
