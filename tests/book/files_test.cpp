// Loading the book files: the tables come back as saved, and every missing
// or short file raises its error before anything else is read.
#include <gtest/gtest.h>
#include <unistd.h>

#include "book/file_errors.hpp"
#include "book_fixture.hpp"
#include "platform/fifo.hpp"

namespace {

using book_test::book_fixture;

class BookFiles : public book_fixture {
protected:
    // A small saved book, the tables then reset as in a fresh process.
    void save_sample() {
        hashbook::put_book(0x1111222233334444ull, 12, 28, '1');
        hashbook::put_book(0x1111999933334444ull, 52, 36, '5');
        hashbook::put_book(0x1111222233334444ull, 11, 27, '0');
        hashbook::save_all(folder());
        saved_tab_ = hashbook::hash_tab;
        saved_index_ = hashbook::hash_index;
        hashbook::start_up_at(book_test::fixed_date);
    }
    bool tables_as_saved() const {
        for (std::size_t i = 0; i < saved_tab_.size(); ++i) {
            hashbook::record_image a, b;
            hashbook::encode(saved_tab_[i], a);
            hashbook::encode(hashbook::hash_tab[i], b);
            if (a != b) return false;
        }
        return saved_index_ == hashbook::hash_index;
    }
    void truncate(const std::string& name, std::size_t bytes_short) {
        auto bytes = read_file(name);
        bytes.resize(bytes.size() - bytes_short);
        write_file(name, bytes);
    }

    std::array<hashbook::book_record, hashbook::record_count> saved_tab_;
    std::array<std::uint32_t, hashbook::chain_count> saved_index_;
};

TEST_F(BookFiles, LoadGivesBackTheSavedTables) {
    save_sample();
    EXPECT_FALSE(tables_as_saved());
    hashbook::load_all(folder());
    EXPECT_TRUE(tables_as_saved());
    EXPECT_EQ(hashbook::get_last(), 1);  // not part of the files
}

TEST_F(BookFiles, ExtraBytesAfterEitherFileAreIgnored) {
    save_sample();
    for (const char* name : {hashbook::book_file_name, hashbook::index_file_name}) {
        auto bytes = read_file(name);
        bytes.insert(bytes.end(), 100, '\x7F');
        write_file(name, bytes);
    }
    hashbook::load_all(folder());
    EXPECT_TRUE(tables_as_saved());
}

TEST_F(BookFiles, MissingOrShortFilesRaiseTheirErrors) {
    struct failure {
        const char* what;
        const char* file;
        std::size_t bytes_short;  // 0: the file is removed
        const char* expected_error;
    };
    const failure cases[] = {
        {"no index", hashbook::index_file_name, 0, "NAME_ERROR"},
        {"no records", hashbook::book_file_name, 0, "NAME_ERROR"},
        {"records one record short", hashbook::book_file_name, 52, "END_ERROR"},
        {"records one byte short", hashbook::book_file_name, 1, "DATA_ERROR"},
        {"index one entry short", hashbook::index_file_name, 4, "END_ERROR"},
        {"index one byte short", hashbook::index_file_name, 1, "DATA_ERROR"},
        {"records empty", hashbook::book_file_name, 6'760'000, "END_ERROR"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        hashbook::save_all(folder());
        if (c.bytes_short == 0)
            std::filesystem::remove(folder() / c.file);
        else
            truncate(c.file, c.bytes_short);
        try {
            hashbook::load_all(folder());
            ADD_FAILURE() << "no error raised";
        } catch (const errors::engine_error& e) {
            EXPECT_STREQ(e.full_name(), c.expected_error);
            EXPECT_NE(e.message().find(c.file), std::string::npos) << e.message();
        }
    }
}

TEST_F(BookFiles, ShortRecordsFileNamesTheLastRecord) {
    hashbook::save_all(folder());
    truncate(hashbook::book_file_name, 1);
    EXPECT_THROW(
        {
            try {
                hashbook::load_all(folder());
            } catch (const hashbook::data_error& e) {
                EXPECT_NE(e.message().find("element 130000 of 130000"), std::string::npos)
                    << e.message();
                throw;
            }
        },
        hashbook::data_error);
}

TEST_F(BookFiles, UnreadableFileRaisesUseError) {
    if (::geteuid() == 0) GTEST_SKIP() << "root reads every file";
    hashbook::save_all(folder());
    std::filesystem::permissions(folder() / hashbook::index_file_name, std::filesystem::perms::none);
    EXPECT_THROW(hashbook::load_all(folder()), hashbook::use_error);
}

// What can stand in place of a book file besides a regular file.
namespace fs = std::filesystem;
struct non_regular_kind {
    const char* name;
    void (*make)(const fs::path&);
};
const non_regular_kind non_regular_kinds[] = {
    {"folder", [](const fs::path& p) { fs::create_directory(p); }},
    {"device", [](const fs::path& p) { fs::create_symlink("/dev/null", p); }},
    {"FIFO", [](const fs::path& p) { platform_test::make_fifo(p); }}};
const std::string book_files[] = {hashbook::index_file_name, hashbook::book_file_name};

// Anything but a regular file in place of either file is refused before a
// read, without waiting for a FIFO's writer.
TEST_F(BookFiles, NonRegularFileRaisesUseError) {
    for (const std::string& file : book_files) {
        for (const auto& kind : non_regular_kinds) {
            SCOPED_TRACE(file + " " + kind.name);
            hashbook::save_all(folder());
            fs::remove(folder() / file);
            kind.make(folder() / file);
            try {
                hashbook::load_all(folder());
                ADD_FAILURE() << "loaded";
            } catch (const hashbook::use_error& e) {
                EXPECT_EQ(e.message(), (folder() / file).string() + ": not a regular file");
            } catch (const std::exception& e) {
                ADD_FAILURE() << "other error: " << e.what();
            }
            fs::remove_all(folder() / file);
        }
    }
}

// Saving over anything but a regular file is refused without blocking, and
// before either file is emptied: the earlier book stays whole.
TEST_F(BookFiles, SavingOverANonRegularFileRaisesUseErrorAndKeepsTheBook) {
    for (std::size_t file = 0; file < 2; ++file) {
        const std::string& other = book_files[1 - file];
        for (const auto& kind : non_regular_kinds) {
            SCOPED_TRACE(book_files[file] + " " + kind.name);
            save_sample();
            const std::vector<char> other_bytes = read_file(other);
            fs::remove(folder() / book_files[file]);
            kind.make(folder() / book_files[file]);
            hashbook::put_book(0x5555222233334444ull, 12, 28, '1');
            try {
                hashbook::save_all(folder());
                ADD_FAILURE() << "saved";
            } catch (const hashbook::use_error& e) {
                EXPECT_EQ(e.message(),
                          (folder() / book_files[file]).string() + ": not a regular file");
            }
            EXPECT_EQ(read_file(other), other_bytes);
            fs::remove_all(folder() / book_files[file]);
        }
    }
}

TEST_F(BookFiles, UncaughtReportNamesTheError) {
    try {
        hashbook::load_all(folder());
        FAIL();
    } catch (const std::exception& e) {
        std::ostringstream out;
        errors::report_uncaught(out, e);
        EXPECT_EQ(out.str(), "\nraised NAME_ERROR : " + (folder() / "booki.bin").string() +
                                 ": no such file\n");
    }
}

}  // namespace
