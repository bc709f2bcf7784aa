// The transposition table: entry layout and packing, the probe and the
// store's replacement rule, from the documented examples.
#include "hash/table.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>

#include "board/bitboards.hpp"

namespace {

using hash::tt_entry;
using hash::tt_fields;

// Keys fill bytes 0-7 as two 32-bit words, the scores are 16-bit at 8 and 10, and the packed
// fields take bytes 12-15. These offsets leave no padding, which same_entry's byte comparison
// relies on.
static_assert(sizeof(tt_entry) == 16);
static_assert(offsetof(tt_entry, key_low) == 0);
static_assert(offsetof(tt_entry, key_high) == 4);
static_assert(offsetof(tt_entry, score_low) == 8);
static_assert(offsetof(tt_entry, score_high) == 10);
static_assert(offsetof(tt_entry, fields) == 12);

bool same_fields(const tt_fields& a, const tt_fields& b) {
    return a.from == b.from && a.to == b.to && a.has_move == b.has_move && a.depth == b.depth &&
           a.movenum == b.movenum;
}

bool same_entry(const tt_entry& a, const tt_entry& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// From takes bits 0-5, to bits 6-11, has_move bit 12, depth 11 bits from 13 and movenum bits
// 24-31. The empty depth -128 is 1920 (0x780) in 11 bits, and shifted by 13 it gives 0x00F00000.
TEST(TtEntry, FieldPositionsInTheWord) {
    EXPECT_EQ(hash::pack({1, 0, false, 0, 0}), 1u);
    EXPECT_EQ(hash::pack({0, 1, false, 0, 0}), 1u << 6);
    EXPECT_EQ(hash::pack({0, 0, true, 0, 0}), 1u << 12);
    EXPECT_EQ(hash::pack({0, 0, false, 1, 0}), 1u << 13);
    EXPECT_EQ(hash::pack({0, 0, false, 0, 1}), 1u << 24);
    // Depth -1 is eleven one bits, so with every field at its maximum all 32 bits are set.
    EXPECT_EQ(hash::pack({63, 63, true, -1, 255}), 0xFFFFFFFFu);
    EXPECT_EQ(hash::empty_entry.fields, 0x00F00000u);
    EXPECT_TRUE(same_fields(hash::unpack(0x00F00000u), {0, 0, false, -128, 0}));
}

TEST(TtEntry, EveryFieldRoundTrips) {
    // Every depth from -1024 to 1023 is tried, with from, to, has_move and movenum derived from it
    // so that they vary as well.
    for (std::int32_t depth = -1024; depth <= 1023; ++depth) {
        const tt_fields f = {static_cast<std::int32_t>((depth + 2048) % 64), 63 - (depth + 2048) % 64,
                             depth % 2 != 0, depth, (depth + 1024) % 256};
        ASSERT_TRUE(same_fields(hash::unpack(hash::pack(f)), f)) << depth;
    }
}

TEST(TtEntry, OutOfRangeValuesWrap) {
    struct Case {
        tt_fields in;
        tt_fields out;
    };
    // Each field wraps to its width. From 64 gives 0 and 65 gives 1, depth 1024 becomes -1024 and
    // 256 becomes 0. Also -1 gives 63, -1025 gives 1023, 300 gives 44 (300-256), and 1920 reads as
    // -128.
    const Case cases[] = {
        {{64, 65, true, 1024, 256}, {0, 1, true, -1024, 0}},
        {{-1, 127, false, -1025, 300}, {63, 63, false, 1023, 44}},
        {{0, 0, false, 2048 - 128, -1}, {0, 0, false, -128, 255}},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(same_fields(hash::unpack(hash::pack(c.in)), c.out)) << c.in.depth;
    }
}

// ---------------------------------------------------------------- probe and store

class TableTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Each test starts from an all-empty table and key 0.
        hash::mark_all_empty();
        bitboards::z_i = 0;
    }
};

// The index is the top 20 bits, 0x12345 for all three keys.
constexpr std::uint64_t key_a = 0x123456789ABCDEF0ull;
// Same index (top 20 bits) as key_a, another position.
constexpr std::uint64_t key_b = 0x12345FFF00000001ull;
// Same low word and index as key_a, another high word.
constexpr std::uint64_t key_c = 0x12345000'9ABCDEF0ull;
static_assert(hash::index_of(key_a) == hash::index_of(key_b));
static_assert(hash::index_of(key_a) == hash::index_of(key_c));

tt_entry entry(std::uint64_t key, std::int16_t lo, std::int16_t hi, tt_fields f) {
    return {static_cast<std::uint32_t>(key), static_cast<std::uint32_t>(key >> 32), lo, hi,
            hash::pack(f)};
}

TEST_F(TableTest, EmptyTableHasNoEntries) {
    // Key 0 equals the empty entry's key words, yet it still misses: depth -128 marks the slot
    // empty.
    for (const std::uint64_t key : {std::uint64_t{0}, key_a, ~std::uint64_t{0}}) {
        bitboards::z_i = key;
        EXPECT_FALSE(hash::is_in_table()) << key;
        EXPECT_TRUE(same_entry(hash::get_from_table(), hash::empty_entry));
    }
}

TEST_F(TableTest, Probe) {
    struct Case {
        const char* name;
        tt_entry stored;
        std::uint64_t probe_key;
        bool hit;
    };
    // A hit needs both key words equal and a depth other than -128. Negative depths such as -20
    // still hit.
    const Case cases[] = {
        {"same key", entry(key_a, 5, 5, {12, 28, true, 30, 3}), key_a, true},
        {"same key, quiescence depth", entry(key_a, 5, 9, {0, 0, false, -20, 3}), key_a, true},
        {"same key, empty mark", entry(key_a, 5, 5, {12, 28, true, -128, 3}), key_a, false},
        {"other position at the index", entry(key_b, 5, 5, {12, 28, true, 30, 3}), key_a, false},
        {"only the low word equal", entry(key_c, 5, 5, {12, 28, true, 30, 3}), key_a, false},
    };
    for (const auto& c : cases) {
        // The entry is written straight into the slot the probe will read, bypassing the
        // replacement rule.
        hash::table[hash::index_of(c.probe_key)] = c.stored;
        bitboards::z_i = c.probe_key;
        EXPECT_EQ(hash::is_in_table(), c.hit) << c.name;
        // The copy is returned whatever the entry holds.
        EXPECT_TRUE(same_entry(hash::get_from_table(), c.stored)) << c.name;
    }
}

struct StoreCase {
    const char* name;
    tt_entry before;        // entry at the index of key_a
    std::int32_t depth;     // of the store
    std::int32_t movenum;   // of the store
    bool written;           // fields replaced
};

TEST_F(TableTest, ReplacementRule) {
    const tt_entry same30 = entry(key_a, 40, 40, {1, 2, true, 30, 7});
    const tt_entry other30 = entry(key_b, 40, 40, {1, 2, true, 30, 7});
    const tt_entry other30_age44 = entry(key_b, 40, 40, {1, 2, true, 30, 44});
    const tt_entry other30_age0 = entry(key_b, 40, 40, {1, 2, true, 30, 0});
    const tt_entry empty = hash::empty_entry;
    // The age is movenum's low byte. The empty entry has key 0, depth -128 and age 0. At counter 0
    // its age is current, so only depths above -128 replace it. Counter 1 makes the age old, so
    // even -200 replaces it, while 256 wraps back to age 0.
    const StoreCase cases[] = {
        // Same position: replaced by an equal or greater depth, whatever the age.
        {"same key, shallower", same30, 10, 7, false},
        {"same key, shallower, later move", same30, 10, 8, false},
        {"same key, equal depth", same30, 30, 7, true},
        {"same key, deeper", same30, 50, 7, true},
        {"same key, equal depth, earlier move", same30, 30, 2, true},
        // Another position: kept only when of the current age and at least as deep.
        {"other key, same age, equal depth", other30, 30, 7, false},
        {"other key, same age, shallower", other30, 10, 7, false},
        {"other key, same age, deeper", other30, 50, 7, true},
        {"other key, other age, shallow", other30, -10, 8, true},
        // The age compares with the counter's low byte.
        {"other key, counter 300 is age 44", other30_age44, 30, 300, false},
        {"other key, counter 256 is age 0", other30_age0, 10, 256, false},
        {"other key, counter 300, deeper", other30_age44, 40, 300, true},
        // An empty slot at counter 0 has the current age.
        {"empty, depth -127", empty, -127, 0, true},
        {"empty, depth -10", empty, -10, 0, true},
        {"empty, depth -128", empty, -128, 0, false},
        {"empty, depth -200", empty, -200, 0, false},
        {"empty, depth -200, counter 1", empty, -200, 1, true},
        {"empty, depth -200, counter 256", empty, -200, 256, false},
    };
    for (const auto& c : cases) {
        hash::mark_all_empty();
        hash::table[hash::index_of(key_a)] = c.before;
        bitboards::z_i = key_a;
        // The arguments are both scores, from, to, has_move, depth and movenum.
        hash::store_to_table(-77, 1234, 12, 28, true, c.depth, c.movenum);
        const tt_entry after = hash::table[hash::index_of(key_a)];
        // A refused store leaves every byte as it was, key and scores included.
        if (!c.written) {
            EXPECT_TRUE(same_entry(after, c.before)) << c.name;
            continue;
        }
        EXPECT_EQ(hash::entry_key(after), key_a) << c.name;
        EXPECT_EQ(after.score_low, -77) << c.name;
        EXPECT_EQ(after.score_high, 1234) << c.name;
        EXPECT_TRUE(same_fields(hash::unpack(after.fields),
                                {12, 28, true, c.depth, hash::age_of(c.movenum)}))
            << c.name;
        // After a write the probe hits, because even the lowest depth written here, -127, is not
        // the empty mark.
        EXPECT_TRUE(hash::is_in_table()) << c.name;
    }
}

// The empty mark's key 0 is a key like any other for the position keyed 0:
// the same-key rule applies.
TEST_F(TableTest, PositionKeyedZeroMeetsEmptySlotAsSameKey) {
    bitboards::z_i = 0;
    // Key 0 equals the empty slot's key, so the same-key rule applies. -200 is shallower than -128
    // and is refused.
    hash::store_to_table(1, 1, 0, 0, false, -200, 5);
    EXPECT_TRUE(same_entry(hash::get_from_table(), hash::empty_entry));
    // An equal depth is written, but -128 is also the empty mark, so the probe still misses.
    hash::store_to_table(1, 1, 0, 0, false, -128, 5);
    EXPECT_EQ(hash::get_from_table().score_low, 1);
    EXPECT_FALSE(hash::is_in_table());  // depth -128 still reads as empty
}

TEST_F(TableTest, StoredValuesReadBackAtTheirWidths) {
    struct Case {
        std::int16_t lo, hi;
        std::int32_t from, to;
        bool has_move;
        std::int32_t depth, movenum;
        tt_fields expected;
    };
    // Scores keep their full 16 bits. Movenum 1000 keeps its low byte, 232 (1000-768), and from
    // 64, to 70 and depth 1024 wrap to 0, 6 and -1024.
    const Case cases[] = {
        {-32766, -32766, 12, 28, true, 10, 1, {12, 28, true, 10, 1}},
        {32767, 32766, 0, 0, false, -20, 255, {0, 0, false, -20, 255}},
        {-32767, 32767, 63, 0, true, 1023, 1000, {63, 0, true, 1023, 232}},
        {0, 0, 64, 70, true, 1024, 0, {0, 6, true, -1024, 0}},
    };
    for (const auto& c : cases) {
        hash::mark_all_empty();
        bitboards::z_i = key_a;
        hash::store_to_table(c.lo, c.hi, c.from, c.to, c.has_move, c.depth, c.movenum);
        const tt_entry e = hash::get_from_table();
        EXPECT_EQ(e.score_low, c.lo);
        EXPECT_EQ(e.score_high, c.hi);
        EXPECT_TRUE(same_fields(hash::unpack(e.fields), c.expected)) << c.depth;
    }
}

TEST_F(TableTest, StoreTouchesOnlyItsIndex) {
    bitboards::z_i = key_a;
    hash::store_to_table(3, 3, 1, 2, true, 30, 0);
    std::size_t filled = 0;
    for (const tt_entry& e : hash::table) {
        if (!same_entry(e, hash::empty_entry)) ++filled;
    }
    EXPECT_EQ(filled, 1u);
    // key_a >> 44 is the top 20 bits, the same index as index_of.
    EXPECT_FALSE(same_entry(hash::table[key_a >> 44], hash::empty_entry));
}

}  // namespace
