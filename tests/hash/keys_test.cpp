// Zobrist keys: the drawn tables against an independent MT19937 reference
// (Python's init_by_array seeding with the same words), the whole-position
// key against a naive XOR over a list of placed pieces, and the key check.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <utility>
#include <vector>

#include "board/bitboards.hpp"
#include "common/errors.hpp"
#include "hash/hash.hpp"

namespace {

// Every test starts from an empty board array, so a key computed from the board sees only the
// pieces that the test places; start_up draws the tables once for the whole suite.
class KeysTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { hash::start_up(); }
    void SetUp() override { bitboards::chess_board.fill(bitboards::empty); }
};

// The expected words follow the output rule stated below: z_p[12][1] takes outputs 3 + 384 + 2 =
// 389 (low) and 390 (high), and z_p[63][15] takes outputs 2049 and 2050.
TEST_F(KeysTest, DrawnKeysAreTheReferenceOutputs) {
    // Outputs 1 and 2 make z_c; z_p[s][c] takes outputs 3 + 32s + 2c (low
    // word) and 4 + 32s + 2c (high word), code 0 included.
    EXPECT_EQ(bitboards::z_c, 0x38FA935F3FA23623ull);
    EXPECT_EQ(bitboards::z_p[0][1], 0xC75677AAFC110F5Cull);  // outputs 5 and 6
    // The low 32 bits are output 5 alone, written in decimal, so the half that holds the low word
    // is checked on its own.
    EXPECT_EQ(bitboards::z_p[0][1] & 0xFFFFFFFFu, 4228976476u);
    EXPECT_EQ(bitboards::z_p[12][1], 0x718EB33CFF052817ull);
    EXPECT_EQ(bitboards::z_p[63][15], 0xF8C3715DFE82FE22ull);
}

TEST_F(KeysTest, StartUpIsRepeatableAndEmptiesTheTable) {
    // Copies of the tables are taken before a second start_up. Storing an entry first makes the
    // table non-empty, so the loop below shows that start_up clears it.
    const auto z_p = bitboards::z_p;
    const auto z_c = bitboards::z_c;
    bitboards::z_i = 0x123456789ABCDEF0ull;
    hash::store_to_table(1, 1, 1, 1, true, 10, 0);
    hash::start_up();
    EXPECT_EQ(bitboards::z_p, z_p);
    EXPECT_EQ(bitboards::z_c, z_c);
    for (const hash::tt_entry& e : hash::table) {
        ASSERT_EQ(std::memcmp(&e, &hash::empty_entry, sizeof e), 0);
    }
    bitboards::z_i = 0;
    EXPECT_FALSE(hash::is_in_table());
}

using placement = std::vector<std::pair<int, piece_code>>;

// The key starts from z_c only for Black, then XORs z_p[square][code] for each listed piece. Order
// does not matter, since XOR commutes: {63, black_queen}, {4, white_king} with Black gives z_c ^
// z_p[63][black_queen] ^ z_p[4][white_king].
std::uint64_t naive_key(const placement& pieces, color side) {
    std::uint64_t key = side == bitboards::black ? bitboards::z_c : 0;
    for (const auto& [sq, code] : pieces) key ^= bitboards::z_p[sq][code];
    return key;
}

// A later pair for the same square would overwrite the board but still be XORed twice by
// naive_key; the sample positions list each square at most once.
void place(const placement& pieces) {
    bitboards::chess_board.fill(bitboards::empty);
    for (const auto& [sq, code] : pieces) bitboards::chess_board[sq] = code;
}

std::vector<placement> sample_positions() {
    using namespace bitboards;
    placement start;
    const piece_code back[8] = {rook, knight, bishop, queen, king, bishop, knight, rook};
    for (int f = 0; f < 8; ++f) {
        start.push_back({f, back[f]});
        start.push_back({8 + f, pawn});
        start.push_back({48 + f, black_pawn});
        // A black piece's code is the white code plus black_bit.
        start.push_back({56 + f, static_cast<piece_code>(back[f] + black_bit)});
    }
    std::vector<placement> out = {{}, {{0, white_pawn}}, {{63, black_queen}, {4, white_king}}, start};
    // Random boards with every real code.
    const piece_code codes[] = {1, 2, 3, 5, 6, 7, 9, 10, 11, 13, 14, 15};
    std::mt19937 rng(7);
    // Each square gets a piece with chance 1 in 3, so the boards hold about 21 pieces.
    for (int n = 0; n < 20; ++n) {
        placement p;
        for (int sq = 0; sq < 64; ++sq) {
            if (rng() % 3 == 0) p.push_back({sq, codes[rng() % 12]});
        }
        out.push_back(p);
    }
    return out;
}

TEST_F(KeysTest, MakeZiIsXorOverPlacedPieces) {
    for (const placement& p : sample_positions()) {
        place(p);
        struct SideCase {
            color side;
            color keyed_as;
        };
        // Only -1 is Black; any other value keys White to move.
        for (const SideCase s : {SideCase{1, 1}, {-1, -1}, {0, 1}, {7, 1}, {-2, 1}}) {
            // The key is preset to another value, so the check shows that make_z_i replaces z_i
            // instead of XORing into it.
            bitboards::z_i = 0xDEADBEEF;
            hash::make_z_i(s.side);
            EXPECT_EQ(bitboards::z_i, naive_key(p, s.keyed_as)) << p.size() << " " << s.side;
        }
    }
}

TEST_F(KeysTest, SidesDifferByTheBlackKey) {
    place(sample_positions()[3]);
    hash::make_z_i(bitboards::white);
    const std::uint64_t white_key = bitboards::z_i;
    hash::make_z_i(bitboards::black);
    EXPECT_EQ(white_key ^ bitboards::z_i, bitboards::z_c);
}

TEST_F(KeysTest, CheckHash) {
    place(sample_positions()[3]);
    hash::make_z_i(bitboards::black);
    const std::uint64_t good = bitboards::z_i;
    EXPECT_NO_THROW(hash::check_hash(bitboards::black));
    EXPECT_EQ(bitboards::z_i, good);

    struct Case {
        const char* name;
        std::uint64_t held;
        color side;
        std::uint64_t recomputed;
    };
    // After the error z_i holds the key recomputed for the given side: for White that is the Black
    // key good with z_c removed, that is, good ^ z_c.
    const Case cases[] = {
        {"altered key", good ^ 1, bitboards::black, good},
        {"other side to move", good, bitboards::white, good ^ bitboards::z_c},
    };
    for (const auto& c : cases) {
        bitboards::z_i = c.held;
        try {
            hash::check_hash(c.side);
            ADD_FAILURE() << c.name << ": no error";
        } catch (const errors::explicit_check_error& e) {
            EXPECT_EQ(e.message(), "hash:93 explicit raise") << c.name;
        }
        EXPECT_EQ(bitboards::z_i, c.recomputed) << c.name;
    }
}

}  // namespace
