// Conversion of a command field to a signed 32-bit integer.
#pragma once

#include <cstdint>
#include <string_view>

#include "common/errors.hpp"

namespace xboard {

class number_error final : public errors::engine_error {
public:
    using engine_error::engine_error;
    const char* full_name() const noexcept override { return "XBOARD.NUMBER_ERROR"; }
};

// Accepts an optional sign and decimal digits, with leading and trailing
// blanks ignored; the value is taken in 64 bits and must fit in 32.
// Throws number_error on anything else (an empty text, "2:30", "1e3", a
// value out of range).
std::int32_t text_to_integer(std::string_view text);

}  // namespace xboard
