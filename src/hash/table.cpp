// The transposition table itself, its probe and its store.
#include "hash/table.hpp"

#if defined(__linux__)
#include <sys/mman.h>
#endif

#include "board/bitboards.hpp"

namespace hash {

namespace {
// The table is probed at random places: backed by huge pages, it costs a
// handful of address-translation entries instead of one per 4 KiB page.
constexpr std::size_t huge_page_size = std::size_t{2} << 20;
}  // namespace

alignas(huge_page_size) std::array<tt_entry, table_entries> table;

void mark_all_empty() {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    // A request only, which the first call makes before any write places
    // the pages; the table works the same when the system declines it.
    madvise(table.data(), sizeof table, MADV_HUGEPAGE);
#endif
    table.fill(empty_entry);
}

bool is_in_table() {
    const tt_entry& e = table[index_of(bitboards::z_i)];
    return key_matches(e, bitboards::z_i) && unpack_depth(e.fields) != empty_depth;
}

tt_entry get_from_table() { return table[index_of(bitboards::z_i)]; }

void store_to_table(std::int16_t score_low, std::int16_t score_high, std::int32_t from,
                    std::int32_t to, bool has_move, std::int32_t depth, std::int32_t movenum) {
    tt_entry& e = table[index_of(bitboards::z_i)];
    const std::int32_t stored_depth = unpack_depth(e.fields);
    if (key_matches(e, bitboards::z_i)) {
        if (depth < stored_depth) return;
    } else {
        const std::int32_t stored_age =
            static_cast<std::int32_t>((e.fields >> field::movenum_shift) & field::age_mask);
        if (stored_age == age_of(movenum) && depth <= stored_depth) return;
        e.key_low = static_cast<std::uint32_t>(bitboards::z_i);
        e.key_high = static_cast<std::uint32_t>(bitboards::z_i >> 32);
    }
    e.score_low = score_low;
    e.score_high = score_high;
    e.fields = pack({from, to, has_move, depth, movenum});
}

}  // namespace hash
