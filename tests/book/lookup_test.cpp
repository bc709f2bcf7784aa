// The book lookup: chain walk by the exact key, the random choice among the
// filled slots, its log lines, and the guards against broken tables.
#include <gtest/gtest.h>

#include <set>

#include "board/bitboards.hpp"
#include "book_fixture.hpp"

namespace {

using book_test::book_fixture;
using hashbook::record;

class BookLookup : public book_fixture {
protected:
    // get_book takes the position key from bitboards::z_i, so look_up sets it first. White to
    // move, flags 0x0F and an en passant square of -1 stay fixed.
    move_pair look_up(std::uint64_t key) {
        bitboards::z_i = key;
        return hashbook::get_book(bitboards::white, 0x0F, -1);
    }
};

// The top 16 bits put this key in chain 0xABCD.
constexpr std::uint64_t key_a = 0xABCD000012345678ull;

TEST_F(BookLookup, FoundPositionLogsCountsChoiceAndMove) {
    for (int i = 0; i < 12; ++i) hashbook::put_book(key_a, 12, 28, '1');
    for (int i = 0; i < 3; ++i) hashbook::put_book(key_a, 12, 28, '0');
    for (int i = 0; i < 5; ++i) hashbook::put_book(key_a, 12, 28, '5');
    const auto mark = log_mark();

    const move_pair m = look_up(key_a);
    EXPECT_EQ(m.from, 12);
    EXPECT_EQ(m.to, 28);
    // The log lines in order are: the start, the hit, then count_1, count_other and count_5 (12 3
    // 5 from the adds above). Next come the number of filled slots and the chosen slot index, then
    // the move's from and to.
    EXPECT_EQ(log_since(mark), (std::vector<std::string>{
                                   "starting get book", "Found something", " 12 3 5", " 1 0", " 12 28"}));
}

TEST_F(BookLookup, MissingPositionLogsOneLineAndDrawsNothing) {
    hashbook::put_book(key_a, 12, 28, '1');
    const mt19937::generator before = hashbook::g;
    const auto mark = log_mark();

    // A hit needs the full 64-bit key. Bit 40 lies below the top 16 bits, so that key shares
    // key_a's chain yet still misses.
    const std::uint64_t near_misses[] = {
        key_a ^ 1u,                    // low word differs
        key_a ^ (std::uint64_t{1} << 40),  // high word differs, same chain
        key_a ^ (std::uint64_t{1} << 60),  // another chain
    };
    for (std::uint64_t k : near_misses) {
        const move_pair m = look_up(k);
        EXPECT_EQ(m.from, -1);
        EXPECT_EQ(m.to, -1);
    }
    EXPECT_EQ(log_since(mark), (std::vector<std::string>(3, "starting get book")));
    // The generator's index is unchanged, which shows that a miss makes no random draw.
    EXPECT_EQ(hashbook::g.index, before.index);
}

TEST_F(BookLookup, ChoiceCoversEverySlotAndMatchesItsLogLine) {
    for (std::uint8_t m = 0; m < 16; ++m) hashbook::put_book(key_a, m, static_cast<std::uint8_t>(m + 16), '1');
    std::set<int> chosen;
    // Slot i holds from i and to i+16, so the logged slot index must equal m.from. With the fixed
    // seed, 400 lookups reach all 16 slots.
    for (int i = 0; i < 400; ++i) {
        const auto mark = log_mark();
        const move_pair m = look_up(key_a);
        const auto lines = log_since(mark);
        ASSERT_EQ(lines.size(), 5u);
        EXPECT_EQ(lines[3], " 16 " + std::to_string(m.from));
        EXPECT_EQ(m.to, m.from + 16);
        chosen.insert(m.from);
    }
    EXPECT_EQ(chosen.size(), 16u);
}

TEST_F(BookLookup, ChoiceStopsAtTheFirstEmptySlot) {
    hashbook::put_book(key_a, 1, 2, '1');
    hashbook::put_book(key_a, 3, 4, '1');
    // A move written past the empty slot 2 is never offered, because filled slots are counted only
    // up to the first empty one, which gives 2.
    record(1).moves[3] = {5, 6};
    for (int i = 0; i < 100; ++i) {
        const auto mark = log_mark();
        const move_pair m = look_up(key_a);
        EXPECT_NE(m.from, 5);
        EXPECT_EQ(log_since(mark)[3].substr(0, 3), " 2 ");
    }
}

TEST_F(BookLookup, SameStartSecondRepeatsTheChoices) {
    for (std::uint8_t m = 0; m < 16; ++m) hashbook::put_book(key_a, m, m, '1');
    auto choices = [&] {
        std::vector<int> picks;
        for (int i = 0; i < 20; ++i) picks.push_back(look_up(key_a).from);
        return picks;
    };
    // start_up_at also resets the tables, so they are copied out and put back, which changes only
    // the seed.
    const auto reseed = [](const platform::local_date& d) {
        // Re-seed only; the tables stay.
        const auto tab = hashbook::hash_tab;
        const auto index = hashbook::hash_index;
        hashbook::start_up_at(d);
        hashbook::hash_tab = tab;
        hashbook::hash_index = index;
    };
    const auto first = choices();
    reseed(book_test::fixed_date);
    EXPECT_EQ(choices(), first);
    platform::local_date same_second = book_test::fixed_date;
    same_second.seconds += 0.2;  // 45296.45 still rounds to 45296
    reseed(same_second);
    EXPECT_EQ(choices(), first);
    platform::local_date next_second = book_test::fixed_date;
    // One second later gives other keys and so another sequence of choices.
    next_second.seconds += 1.0;
    reseed(next_second);
    EXPECT_NE(choices(), first);
}

TEST(BookSeed, SecondsRoundToNearestHalfUp) {
    // Nanoseconds round to whole seconds, with a half going up: 499,999,999 gives 0 and
    // 500,000,000 gives 1. The day's last half second, from 86,399.5 s on, gives 86,400.
    const struct { std::int64_t ns; std::uint32_t key; } cases[] = {
        {0, 0}, {499'000'000, 0}, {499'999'999, 0}, {500'000'000, 1},
        {86'399'499'999'999, 86'399}, {86'399'500'000'000, 86'400}, {86'399'999'999'999, 86'400}};
    for (const auto& c : cases) EXPECT_EQ(hashbook::seconds_key(c.ns), c.key) << c.ns;
}

TEST(BookSeed, StartUpKeysAreTheLocalDateAndRoundedSeconds) {
    hashbook::start_up_at({2031, 12, 31, 86399.5});
    EXPECT_EQ(hashbook::year, 2031);
    EXPECT_EQ(hashbook::month, 12);
    EXPECT_EQ(hashbook::day, 31);
    // The seconds are kept in nanoseconds, so 86,399.5 s becomes 86,399,500,000,000. The
    // generator's fourth key is the rounded value, 86,400.
    EXPECT_EQ(hashbook::seconds, 86'399'500'000'000);
    EXPECT_EQ(hashbook::g.keys, (mt19937::key_array{2031, 12, 31, 86400}));
    EXPECT_EQ(hashbook::g.seed, mt19937::default_seed);
    // Seeded exactly like a generator reset with those keys.
    mt19937::generator reference;
    mt19937::reset(reference, mt19937::key_array{2031, 12, 31, 86400});
    for (int i = 0; i < 5; ++i) EXPECT_EQ(mt19937::random(hashbook::g), mt19937::random(reference));
}

TEST_F(BookLookup, BrokenTablesGiveNoBookMove) {
    const std::int32_t chain = hashbook::chain_of(key_a);
    const std::uint32_t past_end = hashbook::record_count + 1;
    struct breakage {
        const char* what;
        std::uint32_t head;
        std::uint32_t next_of_1;
    };
    // Record 1 holds a different key, so looking up key_a has to follow next. Each case is
    // expected to end with no move rather than read outside the table or loop forever.
    const breakage cases[] = {
        {"head past the table", past_end, 0},
        {"head far past the table", 0xFFFFFFFFu, 0},
        {"next past the table", 1, past_end},
        {"chain loops on itself", 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The reset clears the previous case's breakage before record 1 is added again.
        hashbook::start_up_at(book_test::fixed_date);
        hashbook::put_book(key_a ^ 1u, 12, 28, '1');  // record 1, same chain, other key
        hashbook::hash_index[static_cast<std::size_t>(chain)] = c.head;
        record(1).next = c.next_of_1;
        const move_pair m = look_up(key_a);
        EXPECT_EQ(m.from, -1);
        EXPECT_EQ(m.to, -1);
    }
}

TEST_F(BookLookup, ChainThroughTheWholeTableIsWalkedAndItsLoopEnds) {
    // Records 1..130000 linked in one chain; the position sits in the last.
    const std::uint64_t chain_bits = key_a & 0xFFFF000000000000ull;
    // Record n holds low word n in key_a's chain and links to n+1, and the last record ends the
    // chain. Looking up low word 130000 therefore walks every record.
    for (std::int32_t n = 1; n <= hashbook::record_count; ++n) {
        record(n).key = hashbook::split_key(chain_bits | static_cast<std::uint64_t>(n));
        record(n).moves[0] = {1, 2};
        record(n).next = n < hashbook::record_count ? static_cast<std::uint32_t>(n + 1) : 0u;
    }
    hashbook::hash_index[static_cast<std::size_t>(hashbook::chain_of(key_a))] = 1;
    EXPECT_EQ(look_up(chain_bits | hashbook::record_count).from, 1);

    // Closed into a loop over the whole table, a missing key still ends.
    record(hashbook::record_count).next = 1;
    // Low word 0xFFFFFF matches no record, so this lookup returns only if the walk gives up after
    // going once round the loop. The next line shows that the found key is still reached.
    EXPECT_EQ(look_up(chain_bits | 0xFFFFFFull).from, -1);
    EXPECT_EQ(look_up(chain_bits | hashbook::record_count).from, 1);
}

TEST_F(BookLookup, FoundRecordWithoutMovesGivesNoMoveAndNoDraw) {
    hashbook::put_book(key_a, 255, 255, '1');  // fills nothing: 255 marks an empty slot
    const mt19937::generator before = hashbook::g;
    const auto mark = log_mark();
    const move_pair m = look_up(key_a);
    EXPECT_EQ(m.from, -1);
    EXPECT_EQ(m.to, -1);
    // The counts line shows one '1' and nothing else. With no filled slot there is no choice line
    // and no draw.
    EXPECT_EQ(log_since(mark), (std::vector<std::string>{"starting get book", "Found something", " 1 0 0"}));
    EXPECT_EQ(hashbook::g.index, before.index);
}

TEST_F(BookLookup, SquareOffTheBoardIsNoMove) {
    // Square 64 is past the last square, 63, so the move is refused. The tables are reset before a
    // to square of 200 is tried.
    hashbook::put_book(key_a, 64, 28, '1');
    EXPECT_EQ(look_up(key_a).from, -1);
    hashbook::start_up_at(book_test::fixed_date);
    hashbook::put_book(key_a, 12, 200, '1');
    EXPECT_EQ(look_up(key_a).to, -1);
}

TEST_F(BookLookup, IndexOfZerosFindsNothing) {
    hashbook::put_book(key_a, 12, 28, '1');
    hashbook::save_all(folder());
    // After loading this all-zero index every chain is empty, even though the records file still
    // holds the position.
    write_file(hashbook::index_file_name, std::vector<char>(262'144, 0));
    hashbook::start_up_at(book_test::fixed_date);
    hashbook::load_all(folder());
    EXPECT_EQ(look_up(key_a).from, -1);
}

}  // namespace
