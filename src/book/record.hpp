// The book's position record and its 52-byte little-endian file image, and
// the fixed sizes of the two book files.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace hashbook {

inline constexpr std::int32_t record_count = 130000;  // records 1..130000
inline constexpr std::int32_t chain_count = 65536;    // one chain per top 16 key bits
inline constexpr int chain_shift = 48;                // key >> 48 = chain number
inline constexpr int slot_count = 16;                 // moves kept per position
inline constexpr std::uint8_t empty_square = 255;     // both bytes of an empty slot
inline constexpr std::int32_t no_record = 0;

inline constexpr std::size_t record_bytes = 52;
inline constexpr std::size_t index_entry_bytes = 4;
inline constexpr std::size_t book_file_bytes = record_bytes * record_count;         // 6,760,000
inline constexpr std::size_t index_file_bytes = index_entry_bytes * chain_count;    // 262,144

// The 64-bit position key as two 32-bit words, so that the record keeps its
// 4-byte alignment and its exact file size.
struct book_key {
    std::uint32_t low = 0;
    std::uint32_t high = 0;
};

struct book_slot {
    std::uint8_t from = empty_square;
    std::uint8_t to = empty_square;
};

// One position: key, up to 16 moves from slot 0 on without gaps, three result
// counts and the number of the next record of its chain (0 = end).
struct book_record {
    book_key key;
    std::array<book_slot, slot_count> moves;
    std::uint16_t count_1 = 0;
    std::uint16_t count_other = 0;
    std::uint16_t count_5 = 0;
    std::uint16_t unused = 0;  // bytes 46-47: no field, 0 when built
    std::uint32_t next = no_record;
};
static_assert(sizeof(book_record) == record_bytes, "a book record is 52 bytes");

inline constexpr std::uint64_t key_value(book_key k) {
    return (static_cast<std::uint64_t>(k.high) << 32) | k.low;
}
inline constexpr book_key split_key(std::uint64_t k) {
    return {static_cast<std::uint32_t>(k), static_cast<std::uint32_t>(k >> 32)};
}
inline constexpr std::int32_t chain_of(std::uint64_t k) {
    return static_cast<std::int32_t>(k >> chain_shift);
}

// The empty record: key 0, every slot 255 255, counts 0, next 0. The two
// unused bytes are left as they are.
void make_empty(book_record& record);

using record_image = std::array<std::uint8_t, record_bytes>;
using index_image = std::array<std::uint8_t, index_entry_bytes>;

// File images, little-endian whatever the host.
void encode(const book_record& record, record_image& out);
void decode(const record_image& in, book_record& record);
void encode(std::uint32_t entry, index_image& out);
std::uint32_t decode(const index_image& in);

}  // namespace hashbook
