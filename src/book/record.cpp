// Little-endian images of a book record and of a chain-head entry.
#include "book/record.hpp"

namespace hashbook {

namespace {

// Converts a book record and a chain-head entry to and from fixed little-endian file images, byte
// by byte, so the files read the same on any host. A record image holds the key's low then high
// word in bytes 0-7, the sixteen from/to byte pairs in 8-39, the four 16-bit counts in 40-47 and
// the next-record number in 48-51. decode reads back every byte that encode writes.
constexpr std::size_t moves_offset = 8;
constexpr std::size_t counts_offset = 40;
constexpr std::size_t next_offset = 48;
constexpr int byte_bits = 8;

template <typename T>
void put_le(std::uint8_t* out, T value) {
    // Byte i takes bits 8i to 8i+7, lowest first: a uint16_t 0x1234 is written as 34 12.
    for (std::size_t i = 0; i < sizeof(T); ++i)
        out[i] = static_cast<std::uint8_t>(value >> (byte_bits * i));
}

template <typename T>
T get_le(const std::uint8_t* in) {
    T value = 0;
    // Each byte is widened to T before its shift, and the OR is cast back to T because the shift
    // promotes small types to int.
    for (std::size_t i = 0; i < sizeof(T); ++i)
        value = static_cast<T>(value | static_cast<T>(static_cast<T>(in[i]) << (byte_bits * i)));
    return value;
}

}  // namespace

// The unused field is not touched and keeps its value; a default-built record has it 0.
void make_empty(book_record& record) {
    record.key = {};
    record.moves.fill(book_slot{});
    record.count_1 = 0;
    record.count_other = 0;
    record.count_5 = 0;
    record.next = no_record;
}

void encode(const book_record& record, record_image& out) {
    std::uint8_t* p = out.data();
    put_le(p, record.key.low);
    put_le(p + 4, record.key.high);
    for (int i = 0; i < slot_count; ++i) {
        p[moves_offset + 2 * i] = record.moves[i].from;
        p[moves_offset + 2 * i + 1] = record.moves[i].to;
    }
    put_le(p + counts_offset, record.count_1);
    put_le(p + counts_offset + 2, record.count_other);
    put_le(p + counts_offset + 4, record.count_5);
    put_le(p + counts_offset + 6, record.unused);
    put_le(p + next_offset, record.next);
}

void decode(const record_image& in, book_record& record) {
    const std::uint8_t* p = in.data();
    record.key.low = get_le<std::uint32_t>(p);
    record.key.high = get_le<std::uint32_t>(p + 4);
    for (int i = 0; i < slot_count; ++i) {
        record.moves[i].from = p[moves_offset + 2 * i];
        record.moves[i].to = p[moves_offset + 2 * i + 1];
    }
    record.count_1 = get_le<std::uint16_t>(p + counts_offset);
    record.count_other = get_le<std::uint16_t>(p + counts_offset + 2);
    record.count_5 = get_le<std::uint16_t>(p + counts_offset + 4);
    record.unused = get_le<std::uint16_t>(p + counts_offset + 6);
    record.next = get_le<std::uint32_t>(p + next_offset);
}

void encode(std::uint32_t entry, index_image& out) { put_le(out.data(), entry); }

std::uint32_t decode(const index_image& in) { return get_le<std::uint32_t>(in.data()); }

}  // namespace hashbook
