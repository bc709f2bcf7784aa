// Strict decimal conversion of protocol fields.
#include "protocol/number.hpp"

#include <limits>
#include <string>

namespace xboard {

namespace {

constexpr char blank = ' ';

[[noreturn]] void refuse(std::string_view text) {
    throw number_error("not a number: \"" + std::string(text) + "\"");
}

}  // namespace

std::int32_t text_to_integer(std::string_view text) {
    std::string_view digits = text;
    while (!digits.empty() && digits.front() == blank) digits.remove_prefix(1);
    while (!digits.empty() && digits.back() == blank) digits.remove_suffix(1);

    bool negative = false;
    if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) {
        negative = digits.front() == '-';
        digits.remove_prefix(1);
    }
    if (digits.empty()) refuse(text);

    // Magnitude in 64 bits; anything beyond the 32-bit range is refused as
    // soon as it is seen, so the accumulator never overflows.
    constexpr std::int64_t limit = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
    std::int64_t magnitude = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9') refuse(text);
        magnitude = magnitude * 10 + (c - '0');
        if (magnitude > limit) refuse(text);
    }
    const std::int64_t value = negative ? -magnitude : magnitude;
    if (value > std::numeric_limits<std::int32_t>::max()) refuse(text);
    return static_cast<std::int32_t>(value);
}

}  // namespace xboard
