// The engine's exceptions and the top-level report of an error that nothing
// handles. Every error carries the full upper-case name that the report
// prints and a message ("unit:line" or "unit:line explicit raise").
#pragma once

#include <exception>
#include <iosfwd>
#include <string>

namespace errors {

class engine_error : public std::exception {
public:
    explicit engine_error(std::string message) : message_(std::move(message)) {}
    const char* what() const noexcept override { return message_.c_str(); }
    const std::string& message() const noexcept { return message_; }
    // Full name as the final report prints it, e.g. "XBOARD.SORTIE".
    virtual const char* full_name() const noexcept = 0;

private:
    std::string message_;
};

// The error of every explicit consistency check in the engine.
class explicit_check_error final : public engine_error {
public:
    using engine_error::engine_error;
    const char* full_name() const noexcept override { return "EXPLICIT_CHECK_ERROR"; }
};

// Raises the explicit-check error for a source position such as
// "bitboards:203"; the message becomes "bitboards:203 explicit raise".
[[noreturn]] void raise_explicit(const char* where);

// Writes the final report of an uncaught error to out: a line end,
// "raised ", the full name, " : " and the message (when there is one),
// and a final line end.
void report_uncaught(std::ostream& out, const std::exception& error);

}  // namespace errors
