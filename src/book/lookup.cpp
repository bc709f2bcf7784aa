// The book lookup: walks the chain of the current key, then picks one of the
// found position's moves at random, logging what it does.
#include "board/bitboards.hpp"
#include "book/hashbook.hpp"
#include "protocol/log.hpp"

namespace hashbook {

namespace {

constexpr square max_square = 63;

// The record number holding key k, or 0. A chain head or next outside the
// table, or a chain longer than the table, counts as the end of the chain.
std::uint32_t find_record(std::uint64_t k) {
    const book_key key = split_key(k);
    std::uint32_t n = hash_index[static_cast<std::size_t>(chain_of(k))];
    for (std::int32_t steps = 0; steps < record_count; ++steps) {
        if (n < 1 || n > static_cast<std::uint32_t>(record_count)) return no_record;
        const book_record& r = record(static_cast<std::int32_t>(n));
        if (r.key.low == key.low && r.key.high == key.high) return n;
        n = r.next;
    }
    return no_record;
}

// Filled slots from slot 0 up to the first empty from byte.
std::uint32_t filled_slots(const book_record& r) {
    std::uint32_t n = 0;
    while (n < static_cast<std::uint32_t>(slot_count) && r.moves[n].from != empty_square) ++n;
    return n;
}

}  // namespace

move_pair get_book(color /*side*/, castle_flags_t /*castle_flags*/, std::int32_t /*ep_square*/) {
    xboard::log_line("starting get book");
    const std::uint32_t found = find_record(bitboards::z_i);
    if (found == no_record) return {};

    const book_record& r = record(static_cast<std::int32_t>(found));
    xboard::log_line("Found something");
    xboard::log_line(r.count_1, r.count_other, r.count_5);

    // A record without moves has nothing to choose: no book move, no draw.
    const std::uint32_t n = filled_slots(r);
    if (n == 0) {
        xboard::flush_log();
        return {};
    }
    const std::uint32_t choice = mt19937::random(g) % n;
    xboard::log_line(n, choice);
    xboard::flush_log();

    const book_slot slot = r.moves[choice];
    const square from = slot.from;
    const square to = slot.to;
    xboard::log_line(from, to);
    xboard::flush_log();
    // A square off the board is no move the game can play.
    if (from > max_square || to > max_square) return {};
    return {from, to};
}

}  // namespace hashbook
