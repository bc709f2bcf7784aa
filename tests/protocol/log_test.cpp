// Integer images, log lines and the conversion of protocol numbers.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <limits>
#include <string>

#include "log_folder.hpp"
#include "protocol/log.hpp"
#include "protocol/number.hpp"

namespace {

// A blank takes the place of the sign for non-negative values. The edge cases are the int64
// minimum, whose magnitude has no int64 form, and a uint8_t, which must print as a number rather
// than a character.
TEST(IntegerImage, BlankBeforeNonNegativeMinusBeforeNegative) {
    EXPECT_EQ(xboard::integer_image(0).view(), " 0");
    EXPECT_EQ(xboard::integer_image(12).view(), " 12");
    EXPECT_EQ(xboard::integer_image(-1).view(), "-1");
    EXPECT_EQ(xboard::integer_image(std::numeric_limits<std::int32_t>::min()).view(), "-2147483648");
    EXPECT_EQ(xboard::integer_image(std::numeric_limits<std::int64_t>::min()).view(),
              "-9223372036854775808");
    EXPECT_EQ(xboard::integer_image(std::numeric_limits<std::uint64_t>::max()).view(),
              " 18446744073709551615");
    EXPECT_EQ(xboard::integer_image(std::uint8_t{15}).view(), " 15");
}

// log_line writes its parts back to back and ends the line; booleans come out as TRUE and FALSE,
// and a call with no parts gives an empty line.
TEST(LogLine, PartsFollowEachOtherWithNothingBetween) {
    protocol_test::log_folder folder;
    xboard::start_up(folder.path());
    xboard::log_line(12, 28);
    xboard::log_line(-1, -1);
    xboard::log_line("res:", 30, std::uint8_t{9}, -100, true, false, std::uint64_t{7});
    xboard::log_line(std::string("Fen:") + "8/8", std::string_view("!"));
    xboard::log_line();
    const std::string wide(1500, 'w');  // longer than one write
    xboard::log_line(wide, 1);
    xboard::flush_log();
    // Traced: (12, 28) gives " 12" then " 28", and (-1, -1) gives "-1" then "-1", hence " 12 28"
    // and "-1-1".
    EXPECT_EQ(folder.text(), " 12 28\n-1-1\nres: 30 9-100TRUEFALSE 7\nFen:8/8!\n\n" + wide + " 1\n");
}

// A log on a full device: writing goes on, the first failure is told once
// on standard error (whether a flush or the close finds it), and the close
// reports the loss.
TEST(LogLine, FailedWritesAreReportedOnceAndMakeTheCloseFail) {
    // /dev/full can be opened but fails every write, so a symlink to it as the log file makes
    // writes fail without filling a real disk.
    const std::filesystem::path full_device = "/dev/full";
    if (!std::filesystem::exists(full_device)) GTEST_SKIP() << "no /dev/full";
    const struct {
        const char* name;
        bool full;
        int flushes;
    } cases[] = {{"writable", false, 2},
                 {"full, found by a flush", true, 2},
                 {"full, found by the close", true, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        protocol_test::log_folder folder;
        if (c.full) std::filesystem::create_symlink(full_device, folder.log_path());
        xboard::start_up(folder.path());
        ::testing::internal::CaptureStderr();
        for (int i = 0; i < c.flushes; ++i) {
            xboard::log_line("line", i);
            xboard::flush_log();
        }
        xboard::log_line("last");
        // close_log returns false when any write was lost; even with two failing flushes the
        // message must appear only once.
        const bool written = xboard::close_log();
        const std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(written, !c.full);
        EXPECT_EQ(err, c.full ? "gorvinth_log.txt: a write failed; the engine plays on without its log\n" : "");
        if (!c.full) {
            EXPECT_EQ(folder.text(), "line 0\nline 1\nlast\n");
        }
    }
}

// Accepted: an optional sign, blanks around the digits and leading zeros, within the int32 range.
// Refused below: tabs, CR, a blank between sign and digits, other bases and separators, and
// anything one past either bound.
TEST(TextToInteger, AcceptsSignedDecimalsWithinThirtyTwoBits) {
    const struct { const char* text; std::int32_t value; } good[] = {
        {"0", 0}, {"6000", 6000}, {"-5", -5}, {"+5", 5}, {"  42  ", 42}, {"007", 7},
        {"2147483647", 2147483647}, {"-2147483648", std::numeric_limits<std::int32_t>::min()},
    };
    for (const auto& g : good) EXPECT_EQ(xboard::text_to_integer(g.text), g.value) << g.text;

    const char* bad[] = {"", " ", "-", "+", "2:30", "1e3", "0x10", "1_000", "60 70", "- 5",
                         "\t5", "5\r", "2147483648", "-2147483649", "99999999999999999999999"};
    for (const char* b : bad) EXPECT_THROW(xboard::text_to_integer(b), xboard::number_error) << b;
}

}  // namespace
