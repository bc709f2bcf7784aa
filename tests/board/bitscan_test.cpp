// Bit scanning against a bit-by-bit reference, its fixed edge cases and the
// defined result for an empty board.
#include <gtest/gtest.h>

#include <random>

#include "board/bitscan.hpp"

namespace {

struct scan_case {
    bitboard b;
    int first;
    int last;
    int count;
};

TEST(BitScan, FixedBoards) {
    const scan_case cases[] = {
        {0x0ull, 0, 0, 0},                       // empty: defined as a1
        {~0x0ull, 0, 63, 64},
        {1ull << 63, 63, 63, 1},
        {(1ull << 63) | 1ull, 0, 63, 2},
        {(1ull << 31) | (1ull << 32), 31, 32, 2},
        {1ull << 31, 31, 31, 1},
        {1ull << 32, 32, 32, 1},
        {0xFF00ull, 8, 15, 8},
    };
    for (const scan_case& c : cases) {
        SCOPED_TRACE(c.b);
        EXPECT_EQ(bitscan::first_one(c.b), c.first);
        EXPECT_EQ(bitscan::last_one(c.b), c.last);
        EXPECT_EQ(bitscan::count_bits(c.b), c.count);
    }
}

TEST(BitScan, AgreesWithBitWalkOnRandomBoards) {
    std::mt19937_64 rng(7);
    for (int i = 0; i < 20000; ++i) {
        // Sparse and dense boards, and boards with one empty half.
        bitboard b = rng();
        if (i % 3 == 0) b &= rng() & rng();
        if (i % 5 == 0) b &= 0xFFFFFFFFull;
        if (i % 7 == 0) b &= ~0xFFFFFFFFull;
        if (b == 0) continue;
        int lo = -1, hi = -1, n = 0;
        for (int s = 0; s < 64; ++s) {
            if ((b >> s) & 1) {
                if (lo < 0) lo = s;
                hi = s;
                ++n;
            }
        }
        ASSERT_EQ(bitscan::first_one(b), lo) << b;
        ASSERT_EQ(bitscan::last_one(b), hi) << b;
        ASSERT_EQ(bitscan::count_bits(b), n) << b;
    }
}

}  // namespace
