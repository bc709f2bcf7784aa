// The transposition table: 2^20 direct-mapped 16-byte entries addressed by
// the top 20 bits of the position key, the packing of an entry's bit-field
// word, the probe and the store with its replacement rule.
#pragma once

#include <array>
#include <cstdint>

namespace hash {

inline constexpr int nb_bits = 20;
inline constexpr std::size_t table_entries = std::size_t{1} << nb_bits;
inline constexpr int index_shift = 64 - nb_bits;  // index = key >> 44

inline constexpr std::size_t index_of(std::uint64_t key) {
    return static_cast<std::size_t>(key >> index_shift);
}

// One slot. The last four fields of an entry share one 32-bit word:
// from bits 0-5, to bits 6-11, has_move bit 12, depth bits 13-23 (signed),
// movenum (the age byte) bits 24-31.
struct tt_entry {
    std::uint32_t key_low;
    std::uint32_t key_high;
    std::int16_t score_low;
    std::int16_t score_high;
    std::uint32_t fields;
};
static_assert(sizeof(tt_entry) == 16);

// The bit-field word unpacked. pack keeps from and to modulo 64, depth
// modulo 2048 and movenum's low byte; unpack sign-extends the depth.
struct tt_fields {
    std::int32_t from;
    std::int32_t to;
    bool has_move;
    std::int32_t depth;
    std::int32_t movenum;
};

namespace field {
inline constexpr int from_shift = 0;
inline constexpr int to_shift = 6;
inline constexpr int has_move_shift = 12;
inline constexpr int depth_shift = 13;
inline constexpr int movenum_shift = 24;
inline constexpr std::uint32_t square_mask = 0x3F;
inline constexpr std::uint32_t depth_mask = 0x7FF;
inline constexpr std::uint32_t depth_sign = 0x400;
inline constexpr std::uint32_t age_mask = 0xFF;
}  // namespace field

// Depth of an empty slot.
inline constexpr std::int32_t empty_depth = -128;

// The age byte of a move counter: its low byte.
inline constexpr std::int32_t age_of(std::int32_t movenum) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(movenum) & field::age_mask);
}

inline constexpr std::uint32_t pack(const tt_fields& f) {
    return ((static_cast<std::uint32_t>(f.from) & field::square_mask) << field::from_shift) |
           ((static_cast<std::uint32_t>(f.to) & field::square_mask) << field::to_shift) |
           (static_cast<std::uint32_t>(f.has_move) << field::has_move_shift) |
           ((static_cast<std::uint32_t>(f.depth) & field::depth_mask) << field::depth_shift) |
           (static_cast<std::uint32_t>(age_of(f.movenum)) << field::movenum_shift);
}

inline constexpr std::int32_t unpack_depth(std::uint32_t word) {
    const std::uint32_t raw = (word >> field::depth_shift) & field::depth_mask;
    return static_cast<std::int32_t>(raw ^ field::depth_sign) -
           static_cast<std::int32_t>(field::depth_sign);
}

inline constexpr tt_fields unpack(std::uint32_t word) {
    return {static_cast<std::int32_t>((word >> field::from_shift) & field::square_mask),
            static_cast<std::int32_t>((word >> field::to_shift) & field::square_mask),
            ((word >> field::has_move_shift) & 1u) != 0, unpack_depth(word),
            static_cast<std::int32_t>((word >> field::movenum_shift) & field::age_mask)};
}

inline constexpr std::uint64_t entry_key(const tt_entry& e) {
    return (static_cast<std::uint64_t>(e.key_high) << 32) | e.key_low;
}

inline constexpr bool key_matches(const tt_entry& e, std::uint64_t key) {
    return e.key_low == static_cast<std::uint32_t>(key) &&
           e.key_high == static_cast<std::uint32_t>(key >> 32);
}

// Key 0, scores 0, no move, depth -128, age 0.
inline constexpr tt_entry empty_entry = {0, 0, 0, 0, pack({0, 0, false, empty_depth, 0})};
static_assert(empty_entry.fields == 0x00F00000u);

extern std::array<tt_entry, table_entries> table;

// Starts loading the slot of key into the cache; changes nothing.
inline void prefetch_slot(std::uint64_t key) { __builtin_prefetch(&table[index_of(key)]); }

// Marks every entry empty (the module start-up does this once).
void mark_all_empty();

// The entry at the index of bitboards::z_i holds that key and is not empty.
bool is_in_table();

// A copy of the entry at the index of bitboards::z_i, whatever it holds.
tt_entry get_from_table();

// Stores at the index of bitboards::z_i. An entry of the same key gives way
// to a depth at least as great; an entry of another key (empty included)
// stays only when its age equals the low byte of movenum and its depth is
// at least the new one.
void store_to_table(std::int16_t score_low, std::int16_t score_high, std::int32_t from,
                    std::int32_t to, bool has_move, std::int32_t depth, std::int32_t movenum);

}  // namespace hash
