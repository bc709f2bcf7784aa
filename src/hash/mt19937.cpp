// MT19937: seeding, drawing, the clock seeding and the state image.
#include "hash/mt19937.hpp"

#include <algorithm>
#include <optional>

#include "common/errors.hpp"
#include "platform/clock.hpp"

namespace mt19937 {

namespace {

// Constants of the reference MT19937: twist adds matrix_a for odd words, and the two masks split a
// word into its top bit and low 31 bits, which twist joins across neighbouring words.
constexpr std::uint32_t matrix_a = 0x9908B0DFu;
constexpr std::uint32_t upper_mask = 0x80000000u;
constexpr std::uint32_t lower_mask = 0x7FFFFFFFu;
// The multipliers of the one-word seeding and of the two passes of the array seeding;
// hash::start_up's Zobrist keys depend on them, so the opening book's keys do too.
constexpr std::uint32_t seed_multiplier = 1812433253u;
constexpr std::uint32_t keys_first_multiplier = 1664525u;
constexpr std::uint32_t keys_second_multiplier = 1566083941u;
// Tempering masks used by random after the shifts by 11, 7, 15 and 18.
constexpr std::uint32_t temper_b = 0x9D2C5680u;
constexpr std::uint32_t temper_c = 0xEFC60000u;

// Clock seeding: two small generators x := x * x mod p run five rounds.
constexpr std::int32_t days_per_year = 372;
constexpr std::int32_t days_per_month = 31;
constexpr std::int32_t x1_range = 94833356;
constexpr std::int32_t x1_modulus = 94833359;
constexpr std::int32_t x2_range = 47416676;
constexpr std::int32_t x2_modulus = 47416679;
constexpr int clock_rounds = 5;

// The single error raised for every kind of malformed image in reset(g, image).
constexpr const char* bad_image = "mt19937:412";
constexpr std::size_t word_bytes = 4;
// The 625 state words and the index.
constexpr std::size_t state_bytes = (state_words + 1) * word_bytes;

// Regenerates words 0..623 in place and leaves word 624 alone; for k >= n - m the term s[(k + m) %
// n] wraps to words already replaced in this pass.
void twist(generator& g) {
    auto& s = g.state;
    for (int k = 0; k < n; ++k) {
        const std::uint32_t y = (s[k] & upper_mask) | (s[(k + 1) % n] & lower_mask);
        s[k] = s[(k + m) % n] ^ (y >> 1) ^ magic(y);
    }
    g.index = 0;
}

// Writes the lowest byte first, so 0x01020304 becomes the bytes 04 03 02 01.
void put_word(std::string& out, std::uint32_t w) {
    for (std::size_t b = 0; b < word_bytes; ++b) {
        out.push_back(static_cast<char>((w >> (8 * b)) & 0xFFu));
    }
}

// The caller must have checked that four bytes exist at at; reset(g, image) checks the length
// first. The unsigned char cast stops a byte of 0x80 or more from sign-extending.
std::uint32_t get_word(std::string_view in, std::size_t at) {
    std::uint32_t w = 0;
    for (std::size_t b = 0; b < word_bytes; ++b) {
        w |= static_cast<std::uint32_t>(static_cast<unsigned char>(in[at + b])) << (8 * b);
    }
    return w;
}

// The integer between "<" and ">": leading and trailing blanks, an optional
// sign and at least one digit. Nothing else is an integer.
std::optional<long long> parse_integer(std::string_view text) {
    // Checked after each digit, so the next value * 10 + 9 stays far inside long long.
    constexpr long long limit = 1'000'000'000'000LL;  // far beyond any image length
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
        negative = text[i] == '-';
        ++i;
    }
    const std::size_t digits_start = i;
    long long value = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
        value = value * 10 + (text[i] - '0');
        if (value > limit) return std::nullopt;
        ++i;
    }
    // No digit at all, as in "< >" or "<->", is not an integer.
    if (i == digits_start) return std::nullopt;
    while (i < text.size() && text[i] == ' ') ++i;
    // Anything left after the trailing blanks, as in "< 12x>", is not an integer.
    if (i != text.size()) return std::nullopt;
    return negative ? -value : value;
}

}  // namespace

std::uint32_t magic(std::uint32_t y) { return (y & 1u) != 0 ? matrix_a : 0u; }

std::int32_t square_mod_n(std::int32_t x, std::int32_t n) {
    // Exact in 64-bit integers for every int32 x; equals the rounded
    // floating-point form for the operands the clock seeding uses.
    const std::int64_t sq = static_cast<std::int64_t>(x) * x;
    // sq is non-negative and n > 0, so the remainder lies in 0..n-1 and fits int32.
    return static_cast<std::int32_t>(sq % n);
}

void init_by_seed(generator& g) {
    auto& s = g.state;
    s[0] = g.seed;
    // One word further than the reference loop: word 624 is filled, never drawn.
    for (int i = 1; i <= n; ++i) {
        s[i] = seed_multiplier * (s[i - 1] ^ (s[i - 1] >> 30)) + static_cast<std::uint32_t>(i);
    }
    // An index of n makes the next random twist before it draws.
    g.index = n;
}

void init_by_keys(generator& g) {
    init_by_seed(g);
    // With no keys, the state stays the plain one-word seeding of g.seed.
    if (g.keys.empty()) return;

    auto& s = g.state;
    const auto& key = g.keys;
    const std::size_t len = key.size();
    int i = 1;
    std::size_t j = 0;
    // Runs max(n, len) steps, so each key word is used at least once. i wraps from 623 back to 1
    // and copies s[623] into s[0]; j cycles through the keys, giving 0,1,2,3,0,... for the four
    // hash keys.
    for (std::size_t k = std::max<std::size_t>(n, len); k > 0; --k) {
        s[i] = (s[i] ^ ((s[i - 1] ^ (s[i - 1] >> 30)) * keys_first_multiplier)) + key[j] +
               static_cast<std::uint32_t>(j);
        ++i;
        ++j;
        if (i >= n) {
            s[0] = s[n - 1];
            i = 1;
        }
        if (j >= len) j = 0;
    }
    // The second pass continues from wherever the first pass left i.
    for (int k = n - 1; k > 0; --k) {
        s[i] = (s[i] ^ ((s[i - 1] ^ (s[i - 1] >> 30)) * keys_second_multiplier)) -
               static_cast<std::uint32_t>(i);
        ++i;
        if (i >= n) {
            s[0] = s[n - 1];
            i = 1;
        }
    }
    s[0] = upper_mask;  // non-zero initial vector
}

std::uint32_t random(generator& g) {
    // An index of n or more means the words are used up. never_seeded (625) first seeds from the
    // clock, which itself leaves the index at n, and then twists.
    if (g.index >= n) {
        if (g.index == never_seeded) reset(g);
        twist(g);
    }
    std::uint32_t y = g.state[g.index];
    ++g.index;
    y ^= y >> 11;
    y ^= (y << 7) & temper_b;
    y ^= (y << 15) & temper_c;
    y ^= y >> 18;
    return y;
}

// Seeds from g.seed, which is default_seed in a fresh record; hash::start_up assigns a fresh
// record first for this reason.
void reset(generator& g, key_array keys) {
    g.keys = std::move(keys);
    init_by_keys(g);
}

void reset(generator& g) {
    constexpr double ms_per_second = 1000.0;
    const platform::local_date now = platform::local_now();
    const auto ms_of_day = static_cast<std::int64_t>(now.seconds * ms_per_second);

    std::int32_t x1 = now.year * days_per_year + now.month * days_per_month + now.day;
    std::int32_t x2 = static_cast<std::int32_t>(ms_of_day);
    // For non-negative starts this gives 2..range+1, below each modulus; ms_of_day stays under
    // 86,400,000, so it fits int32.
    x1 = 2 + x1 % x1_range;
    x2 = 2 + x2 % x2_range;
    for (int round = 0; round < clock_rounds; ++round) {
        x1 = square_mod_n(x1, x1_modulus);
        x2 = square_mod_n(x2, x2_modulus);
    }
    // The two squared values are joined bitwise into the one-word seed.
    reset(g, static_cast<std::uint32_t>(x1 | x2));
}

void reset(generator& g, std::uint32_t seed) {
    g.seed = seed;
    init_by_keys(g);
}

void reset(generator& g, std::uint32_t seed, key_array keys) {
    g.seed = seed;
    g.keys = std::move(keys);
    init_by_keys(g);
}

// Resetting a generator from itself skips the copy but still reseeds.
void reset(generator& g, const generator& other) {
    if (&g != &other) g = other;
    init_by_keys(g);
}

void save(const generator& g, generator& copy) {
    if (&g != &copy) copy = g;
}

void restore(generator& g, const generator& saved) {
    if (&g != &saved) g = saved;
}

void restart(generator& g) { init_by_keys(g); }

// With the four hash keys, K is 16, so the image is the tag, "< 16>", then 2504 bytes of state and
// index, 4 bytes of seed and 16 bytes of keys.
std::string save(const generator& g) {
    const std::size_t key_bytes = g.keys.size() * word_bytes;
    std::string out(gen_tag);
    out += '<';
    // parse_integer accepts this leading blank.
    out += ' ';  // integer image of a non-negative number
    out += std::to_string(key_bytes);
    out += '>';
    out.reserve(out.size() + state_bytes + word_bytes + key_bytes);
    for (const std::uint32_t w : g.state) put_word(out, w);
    // The index is stored as its int32 bit pattern; the value 625 marks a never-seeded generator.
    put_word(out, static_cast<std::uint32_t>(g.index));
    put_word(out, g.seed);
    for (const std::uint32_t w : g.keys) put_word(out, w);
    return out;
}

void reset(generator& g, std::string_view image) {
    // Everything is checked before g changes.
    if (image.size() <= gen_tag.size() || image.substr(0, gen_tag.size()) != gen_tag) {
        errors::raise_explicit(bad_image);
    }
    const std::size_t number_start = gen_tag.size() + 1;  // after the "<"
    const std::size_t close = image.find('>', number_start);
    if (close == std::string_view::npos) errors::raise_explicit(bad_image);
    const auto k = parse_integer(image.substr(number_start, close - number_start));
    if (!k) errors::raise_explicit(bad_image);

    const std::size_t body = close + 1;
    // A negative K, as in "<-4>", counts as no keys.
    const std::size_t key_bytes = *k > 0 ? static_cast<std::size_t>(*k) : 0;
    // K must be whole words; 6 is rejected.
    if (key_bytes % word_bytes != 0) errors::raise_explicit(bad_image);
    const std::size_t needed = state_bytes + word_bytes + key_bytes;
    // body cannot pass the image's end, because '>' was found inside it; bytes after the needed
    // ones are ignored.
    if (image.size() - body < needed) errors::raise_explicit(bad_image);

    // The index is read and checked before any field of g is written, so a rejected image leaves g
    // as it was.
    const auto index = static_cast<std::int32_t>(get_word(image, body + state_words * word_bytes));
    // No generator holds any other index; a negative one would draw outside the state.
    if (index < 0 || index > never_seeded) errors::raise_explicit(bad_image);

    for (std::size_t w = 0; w < g.state.size(); ++w) g.state[w] = get_word(image, body + w * word_bytes);
    g.index = index;
    g.seed = get_word(image, body + state_bytes);
    // When K is 0, the keys g already holds are kept.
    if (key_bytes > 0) {
        key_array keys(key_bytes / word_bytes);
        const std::size_t keys_at = body + state_bytes + word_bytes;
        for (std::size_t w = 0; w < keys.size(); ++w) keys[w] = get_word(image, keys_at + w * word_bytes);
        g.keys = std::move(keys);
    }
}

}  // namespace mt19937
