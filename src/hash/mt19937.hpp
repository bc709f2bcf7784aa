// The 32-bit Mersenne Twister MT19937 as its reference implementation
// defines it (one-word seeding, init_by_array seeding, tempered output),
// kept in a generator record that its user owns. Besides the two operations
// the engine uses (reset with a key array, random) the module offers the
// other resets, whole-record copies and a byte-string image of the state.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace mt19937 {

inline constexpr int n = 624;                 // words in the state vector
inline constexpr int m = 397;                 // middle distance of the twist
inline constexpr int state_words = n + 1;     // word 624 is filled by the one-word seeding only
inline constexpr std::int32_t never_seeded = n + 1;
inline constexpr std::uint32_t default_seed = 19650218u;  // 0x12BD6AA

// Header of a state image; the 28 characters are compared on reading.
inline constexpr std::string_view gen_tag = "QorMT19937 Generator State: ";

// The key array of the array seeding. A generator owns its array: a reset
// that takes one moves it in, and copies of a record duplicate it, so each
// array is released exactly once. An empty array stands for "no keys".
using key_array = std::vector<std::uint32_t>;

struct generator {
    std::array<std::uint32_t, state_words> state{};
    std::int32_t index = never_seeded;  // next word to return; >= n: regenerate first
    std::uint32_t seed = default_seed;
    key_array keys;
};

// Next tempered output. A generator that was never seeded first seeds
// itself from the clock.
std::uint32_t random(generator& g);

// Takes over the key array and reseeds from the generator's seed and keys.
void reset(generator& g, key_array keys);

// Seeds from the local date and time; a key array the generator holds is kept.
void reset(generator& g);

// New seed; a key array the generator holds is kept and used.
void reset(generator& g, std::uint32_t seed);

// New seed and new key array.
void reset(generator& g, std::uint32_t seed, key_array keys);

// Copies the whole record of other, then reseeds from its seed and keys.
void reset(generator& g, const generator& other);

// Replaces the state, index, seed (and the keys when the image holds any)
// from an image written by save. Nothing is reseeded. A malformed image
// raises the explicit-check error "mt19937:412" and leaves g unchanged.
void reset(generator& g, std::string_view image);

// The state image: tag, "<", K as an integer image, ">", the 625 state words
// and the index, the seed, then the K bytes of the key words (all 4-byte
// little-endian words; K = 4 * number of key words).
std::string save(const generator& g);

// Copies the whole record into copy; restore copies a saved record back.
void save(const generator& g, generator& copy);
void restore(generator& g, const generator& saved);

// Reseeds from the generator's own seed and keys.
void restart(generator& g);

// One-word seeding from g.seed; leaves the index at n.
void init_by_seed(generator& g);

// One-word seeding, then the array seeding when g holds keys.
void init_by_keys(generator& g);

// The twist matrix term for an odd y, else 0.
std::uint32_t magic(std::uint32_t y);

// x * x mod n for n > 0, with the result in 0..n-1; used by the clock seeding.
std::int32_t square_mod_n(std::int32_t x, std::int32_t n);

}  // namespace mt19937
