// Loading the book files: the tables come back as saved, and every missing
// or short file raises its error before anything else is read.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "book/file_errors.hpp"
#include "book_fixture.hpp"
#include "folder_snapshot.hpp"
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
        remember_and_reset_tables();
    }
    // Keeps the tables for tables_as_saved, then resets them as in a fresh
    // process.
    void remember_and_reset_tables() {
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

    // The folder's entries but the log, which the book never writes.
    std::map<std::string, std::string> snapshot() const {
        return book_test::folder_snapshot(folder(), {std::string(xboard::log_file_name)});
    }

    // Saving a book with one more position is refused with a use_error of
    // the given message, and the folder stays as it was.
    void expect_save_refused(const std::string& message) {
        const auto before = snapshot();
        hashbook::put_book(0x5555222233334444ull, 12, 28, '1');
        try {
            hashbook::save_all(folder());
            ADD_FAILURE() << "saved";
        } catch (const hashbook::use_error& e) {
            EXPECT_EQ(e.message(), message);
        }
        EXPECT_EQ(snapshot(), before);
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
// before anything is written: the other file stays as it was, present or
// absent, and nothing else appears.
TEST_F(BookFiles, SavingOverANonRegularFileRaisesUseErrorAndChangesNothing) {
    for (std::size_t file = 0; file < 2; ++file) {
        const std::string& other = book_files[1 - file];
        for (const bool other_present : {true, false}) {
            for (const auto& kind : non_regular_kinds) {
                SCOPED_TRACE(book_files[file] + " " + kind.name +
                             (other_present ? "" : ", the other file absent"));
                save_sample();
                if (!other_present) fs::remove(folder() / other);
                fs::remove(folder() / book_files[file]);
                kind.make(folder() / book_files[file]);
                expect_save_refused((folder() / book_files[file]).string() +
                                    ": not a regular file");
                fs::remove_all(folder() / book_files[file]);
            }
        }
    }
}

void symlink_in_place(const fs::path& target, const fs::path& link) {
    fs::remove(link);
    fs::create_symlink(target, link);
}

// Two names for one file would have the index written over the records:
// refused before anything is written, whichever name is the link.
TEST_F(BookFiles, SavingUnderTwoNamesOfOneFileIsRefused) {
    const fs::path records = hashbook::book_file_name;
    const fs::path index = hashbook::index_file_name;
    // Each makes the link in place of the name it links.
    const struct {
        const char* what;
        void (*link)(const fs::path& folder);
    } cases[] = {
        {"index a symbolic link to the records",
         [](const fs::path& f) { symlink_in_place("book.bin", f / "booki.bin"); }},
        {"records a symbolic link to the index",
         [](const fs::path& f) { symlink_in_place("booki.bin", f / "book.bin"); }},
        {"index a hard link to the records",
         [](const fs::path& f) {
             fs::remove(f / "booki.bin");
             fs::create_hard_link(f / "book.bin", f / "booki.bin");
         }},
        {"records a hard link to the index",
         [](const fs::path& f) {
             fs::remove(f / "book.bin");
             fs::create_hard_link(f / "booki.bin", f / "book.bin");
         }},
        {"both symbolic links to a third file",
         [](const fs::path& f) {
             fs::rename(f / "book.bin", f / "shared.bin");
             fs::create_symlink("shared.bin", f / "book.bin");
             symlink_in_place("./shared.bin", f / "booki.bin");
         }},
        {"index a symbolic link to the absent records",
         [](const fs::path& f) {
             fs::remove(f / "book.bin");
             symlink_in_place("book.bin", f / "booki.bin");
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        save_sample();
        c.link(folder());
        expect_save_refused((folder() / records).string() + " and " +
                            (folder() / index).string() + " are the same file");
        for (const char* name : {"book.bin", "booki.bin", "shared.bin"}) fs::remove(folder() / name);
    }
}

// A saved book replaces the files that the user set up without changing how
// they are set up: a symbolic link stays a link and the file it points to
// gets the book, permission bits stay, an absent file is made as any new
// file is, and no temporary file is left behind.
TEST_F(BookFiles, SavingKeepsLinksAndPermissionBits) {
    save_sample();
    fs::create_directory(folder() / "elsewhere");
    fs::rename(folder() / hashbook::book_file_name, folder() / "elsewhere" / "records.bin");
    fs::create_symlink(fs::path("elsewhere") / "records.bin", folder() / hashbook::book_file_name);
    fs::permissions(folder() / "elsewhere" / "records.bin", fs::perms(0640));
    fs::permissions(folder() / hashbook::index_file_name, fs::perms(0600));
    hashbook::put_book(0x5555222233334444ull, 12, 28, '1');
    hashbook::save_all(folder());

    const auto after = snapshot();
    EXPECT_EQ(after.size(), 4u);  // the two names, the other folder and its file
    EXPECT_EQ(after.at("book.bin").substr(after.at("book.bin").find(' ') + 1),
              "link to elsewhere/records.bin");
    EXPECT_EQ(after.at("elsewhere/records.bin").substr(0, 4), "640 ");
    EXPECT_EQ(after.at("booki.bin").substr(0, 4), "600 ");
    remember_and_reset_tables();
    hashbook::load_all(folder());
    EXPECT_TRUE(tables_as_saved());

    fs::remove(folder() / hashbook::index_file_name);
    const mode_t umask = ::umask(0);
    ::umask(umask);
    hashbook::save_all(folder());
    EXPECT_EQ(fs::status(folder() / hashbook::index_file_name).permissions(),
              fs::perms(0666 & ~umask));
    EXPECT_EQ(snapshot().size(), 4u);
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
