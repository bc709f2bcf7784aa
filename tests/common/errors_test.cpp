// The explicit-check error and the final report of an uncaught error.
#include "common/errors.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>

namespace {

// A derived error that supplies only its own full name, used to check how report_uncaught formats
// errors of kinds other than the explicit check.
class sample_error final : public errors::engine_error {
public:
    using engine_error::engine_error;
    const char* full_name() const noexcept override { return "XBOARD.SORTIE"; }
};

TEST(Errors, ExplicitRaiseCarriesPositionAndWords) {
    try {
        // raise_explicit appends " explicit raise" to the position it is given and throws
        // explicit_check_error, so control never reaches FAIL.
        errors::raise_explicit("bitboards:203");
        FAIL() << "no exception";
    } catch (const errors::explicit_check_error& e) {
        EXPECT_EQ(e.message(), "bitboards:203 explicit raise");
        EXPECT_STREQ(e.full_name(), "EXPLICIT_CHECK_ERROR");
    }
}

TEST(Errors, ReportFormats) {
    struct Case {
        const errors::engine_error* error;
        const char* expected;
    };
    const errors::explicit_check_error check("hash:93 explicit raise");
    const sample_error with_message("xboard:50");
    // An empty message drops the " : " part of the report, as the third case expects.
    const sample_error without_message("");
    const Case cases[] = {
        {&check, "\nraised EXPLICIT_CHECK_ERROR : hash:93 explicit raise\n"},
        {&with_message, "\nraised XBOARD.SORTIE : xboard:50\n"},
        {&without_message, "\nraised XBOARD.SORTIE\n"},
    };
    for (const auto& c : cases) {
        std::ostringstream out;
        errors::report_uncaught(out, *c.error);
        EXPECT_EQ(out.str(), c.expected);
    }
}

// An exception that does not derive from engine_error is reported under the name PROGRAM_ERROR,
// followed by its what() text.
TEST(Errors, ReportOfAForeignException) {
    std::ostringstream out;
    errors::report_uncaught(out, std::runtime_error("boom"));
    EXPECT_EQ(out.str(), "\nraised PROGRAM_ERROR : boom\n");
}

}  // namespace
