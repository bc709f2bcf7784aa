// Building a book in memory: records, chains, slots, counts, the full table
// and the files written by save_all.
#include <gtest/gtest.h>

#include "book_fixture.hpp"

namespace {

using book_test::book_fixture;
using hashbook::record;

// Each test starts from the tables that the fixture's start-up reset, so get_last() is 1 and
// record numbers begin at 1.
class BookBuild : public book_fixture {};

// The record numbers of one chain, walked from its head.
std::vector<std::uint32_t> chain(std::int32_t i) {
    std::vector<std::uint32_t> numbers;
    // Record number 0 ends a chain, so the walk stops there, and an index entry of 0 gives an
    // empty chain.
    for (std::uint32_t n = hashbook::hash_index[static_cast<std::size_t>(i)]; n != 0;
         n = record(static_cast<std::int32_t>(n)).next)
        numbers.push_back(n);
    return numbers;
}

// Six results for one move: '1' three times, '5' once, and '0' and '*' both go to count_other,
// giving 3, 1 and 2. A get_last() of 2 shows that only one record was used.
TEST_F(BookBuild, SameMoveAddedRepeatedlyTakesOneSlotAndCountsEveryResult) {
    const std::uint64_t key = 0x123456789ABCDEF0ull;
    const char results[] = {'1', '1', '5', '0', '*', '1'};
    for (char c : results) EXPECT_TRUE(hashbook::put_book(key, 12, 28, c));

    EXPECT_EQ(hashbook::get_last(), 2);
    const auto& r = record(1);
    EXPECT_EQ(hashbook::key_value(r.key), key);
    EXPECT_EQ(r.count_1, 3);
    EXPECT_EQ(r.count_5, 1);
    EXPECT_EQ(r.count_other, 2);
    EXPECT_EQ(r.moves[0].from, 12);
    EXPECT_EQ(r.moves[0].to, 28);
    // A from of 255 marks the first unfilled slot.
    EXPECT_EQ(r.moves[1].from, 255);
    EXPECT_EQ(r.next, 0u);
    // The chain is chosen by the key's top 16 bits, which are 0x1234 here.
    EXPECT_EQ(chain(0x1234), (std::vector<std::uint32_t>{1}));
}

// Seventeen distinct moves overflow the slots. The first slot_count moves keep their order. The
// seventeenth finds no free slot, but its '1' still counts, so count_1 reaches 17.
TEST_F(BookBuild, MovesFillSlotsInOrderAndTheSeventeenthIsOnlyCounted) {
    const std::uint64_t key = 42;
    for (std::uint8_t m = 0; m < 17; ++m) hashbook::put_book(key, m, static_cast<std::uint8_t>(m + 8), '1');
    hashbook::put_book(key, 3, 11, '5');  // already there

    const auto& r = record(1);
    for (int i = 0; i < hashbook::slot_count; ++i) {
        EXPECT_EQ(r.moves[i].from, i);
        EXPECT_EQ(r.moves[i].to, i + 8);
    }
    EXPECT_EQ(r.count_1, 17);
    EXPECT_EQ(r.count_5, 1);
}

TEST_F(BookBuild, ChainsListPositionsInTheOrderFirstAdded) {
    // Same top 16 bits; the last two differ only in the low 32 bits, the
    // second only in the high word.
    const std::uint64_t a = 0xBEEF000100000005ull;
    const std::uint64_t b = 0xBEEF000200000005ull;
    const std::uint64_t c = 0xBEEF000100000006ull;
    const std::uint64_t other_chain = 0x0001000000000000ull;
    // Records are numbered in the order keys are first added: a is 1, other_chain 2, b 3 and c 4.
    // A second move for b fills b's second slot instead of taking record 5.
    hashbook::put_book(a, 1, 2, '1');
    hashbook::put_book(other_chain, 1, 2, '1');
    hashbook::put_book(b, 1, 2, '1');
    hashbook::put_book(c, 1, 2, '1');
    hashbook::put_book(b, 3, 4, '1');

    EXPECT_EQ(chain(0xBEEF), (std::vector<std::uint32_t>{1, 3, 4}));
    EXPECT_EQ(chain(1), (std::vector<std::uint32_t>{2}));
    EXPECT_EQ(hashbook::key_value(record(3).key), b);
    EXPECT_EQ(hashbook::key_value(record(4).key), c);
    EXPECT_EQ(record(3).moves[1].from, 3);
    EXPECT_EQ(hashbook::get_last(), 5);
}

TEST_F(BookBuild, FullTableAddsNoNewPositionButStillServesKnownOnes) {
    EXPECT_EQ(hashbook::get_last(), 1);
    // Two positions per chain over every chain, then the rest.
    for (std::int32_t i = 0; i < hashbook::record_count; ++i) {
        // Loop step i stores key i in chain i modulo chain_count, in record i+1. The low words all
        // differ, so every key is new.
        const std::uint64_t key = (static_cast<std::uint64_t>(i % hashbook::chain_count) << 48) |
                                  static_cast<std::uint64_t>(i);
        ASSERT_TRUE(hashbook::put_book(key, 1, 2, '1')) << i;
    }
    EXPECT_EQ(hashbook::get_last(), hashbook::record_count + 1);

    const std::uint64_t fresh_head = 0x0005000000ABCDEFull;  // chain already used
    // Chain 5 already has entries, but the table is full, so the new key is refused. The chain
    // keeps its two records, from i = 5 and i = 5 + chain_count.
    EXPECT_FALSE(hashbook::put_book(fresh_head, 1, 2, '1'));
    EXPECT_EQ(hashbook::get_last(), hashbook::record_count + 1);
    EXPECT_EQ(chain(5).size(), 2u);

    // Key 7 in chain 7 was added at i = 7, so it lives in record 8, and a new move for it still
    // fills a free slot.
    const std::uint64_t known = (std::uint64_t{7} << 48) | 7u;
    EXPECT_TRUE(hashbook::put_book(known, 9, 10, '5'));
    EXPECT_EQ(record(8).moves[1].from, 9);
    EXPECT_EQ(record(8).count_5, 1);
}

TEST_F(BookBuild, EmptyBookFilesHaveFullSizesAndEmptyRecords) {
    hashbook::save_all(folder());
    const auto book = read_file(hashbook::book_file_name);
    const auto index = read_file(hashbook::index_file_name);
    // The records file holds record_count records of 52 bytes (130000 × 52 = 6,760,000). The index
    // holds one 4-byte head per chain (262,144 bytes, 65,536 chains).
    ASSERT_EQ(book.size(), 6'760'000u);
    ASSERT_EQ(index.size(), 262'144u);
    for (char byte : index) ASSERT_EQ(byte, 0);
    for (std::size_t n = 0; n < hashbook::record_count; ++n) {
        for (std::size_t i = 0; i < 52; ++i) {
            // Within a record, bytes 8 to 39 are the slots and are all 255 when empty; every other
            // byte is 0.
            const bool slot_byte = i >= 8 && i < 40;
            ASSERT_EQ(static_cast<unsigned char>(book[n * 52 + i]), slot_byte ? 255 : 0) << n << " " << i;
        }
    }
}

TEST_F(BookBuild, SavedFilesHoldTheRecordsAndHeads) {
    const std::uint64_t key = 0x00030000DEADBEEFull;
    hashbook::put_book(key, 12, 28, '1');
    hashbook::save_all(folder());
    const auto book = read_file(hashbook::book_file_name);
    const auto index = read_file(hashbook::index_file_name);
    // Chain 3's head starts at byte 3 × 4 = 12, low byte first.
    EXPECT_EQ(static_cast<unsigned char>(index[12]), 1);  // chain 3 -> record 1
    // The key is stored low byte first, so 0xEF is its lowest byte and 0x03 is its byte 6.
    EXPECT_EQ(static_cast<unsigned char>(book[0]), 0xEF);
    EXPECT_EQ(static_cast<unsigned char>(book[6]), 0x03);
    // Slot 0 starts at byte 8 with from, then to. Byte 40, past the slots, holds count_1.
    EXPECT_EQ(book[8], 12);
    EXPECT_EQ(book[9], 28);
    EXPECT_EQ(book[40], 1);
}

TEST_F(BookBuild, SaveIntoMissingFolderRaisesNameError) {
    // save_all does not create a missing folder; it raises name_error instead.
    EXPECT_THROW(hashbook::save_all(folder() / "no" / "such"), hashbook::name_error);
}

}  // namespace
