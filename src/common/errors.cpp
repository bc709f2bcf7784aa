// Explicit-check raising and the final report of an uncaught error.
#include "common/errors.hpp"

#include <ostream>

namespace errors {

// Raises the explicit-check error, and prints the final report of an uncaught error with an engine
// error's full name and message, or with PROGRAM_ERROR and what() for any other exception.
void raise_explicit(const char* where) {
    throw explicit_check_error(std::string(where) + " explicit raise");
}

void report_uncaught(std::ostream& out, const std::exception& error) {
    std::string name = "PROGRAM_ERROR";
    std::string message = error.what();
    if (const auto* known = dynamic_cast<const engine_error*>(&error)) {
        name = known->full_name();
        message = known->message();
    }
    out << '\n' << "raised " << name;
    if (!message.empty()) out << " : " << message;
    out << '\n';
    out.flush();
}

}  // namespace errors
