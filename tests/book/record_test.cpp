// The 52-byte record image and the 4-byte chain-head image, checked byte by
// byte against hand-written little-endian layouts.
#include <gtest/gtest.h>

#include "book/record.hpp"

namespace {

using hashbook::book_record;

// The expected image holds the key's eight bytes low byte first, so 0x0102030405060708 becomes 8,
// 7, 6, 5, 4, 3, 2, 1. Sixteen two-byte move slots follow from offset 8, so slot 15 sits at 8 + 15
// * 2 = 38. After them come count_1, count_other, count_5, unused and next, each low byte first,
// at offsets 40, 42, 44, 46 and 48.
TEST(BookRecord, ImageIsLittleEndianAtTheFixedOffsets) {
    book_record r;
    hashbook::make_empty(r);
    r.key = hashbook::split_key(0x0102030405060708ull);
    r.moves[0] = {12, 28};
    r.moves[15] = {1, 18};
    r.count_1 = 0x0A0B;
    r.count_other = 0x0C0D;
    r.count_5 = 0x0E0F;
    r.next = 0x11223344;

    hashbook::record_image image;
    hashbook::encode(r, image);

    hashbook::record_image expected;
    // Each byte not set below stays 255, the value make_empty leaves in unused move slots, as the
    // check on moves[1].from after decoding shows.
    expected.fill(255);  // empty slots
    const std::uint8_t key_bytes[] = {8, 7, 6, 5, 4, 3, 2, 1};
    for (int i = 0; i < 8; ++i) expected[i] = key_bytes[i];
    expected[8] = 12;
    expected[9] = 28;
    expected[38] = 1;
    expected[39] = 18;
    const std::uint8_t tail[] = {0x0B, 0x0A, 0x0D, 0x0C, 0x0F, 0x0E, 0, 0, 0x44, 0x33, 0x22, 0x11};
    for (int i = 0; i < 12; ++i) expected[40 + i] = tail[i];
    EXPECT_EQ(image, expected);

    book_record back;
    // Preset to 7 so the check below shows that decode overwrites unused with the image's two zero
    // bytes at 46 and 47.
    back.unused = 7;
    hashbook::decode(image, back);
    EXPECT_EQ(hashbook::key_value(back.key), 0x0102030405060708ull);
    EXPECT_EQ(back.moves[0].from, 12);
    EXPECT_EQ(back.moves[0].to, 28);
    EXPECT_EQ(back.moves[1].from, 255);
    EXPECT_EQ(back.moves[15].to, 18);
    EXPECT_EQ(back.count_1, 0x0A0B);
    EXPECT_EQ(back.count_other, 0x0C0D);
    EXPECT_EQ(back.count_5, 0x0E0F);
    EXPECT_EQ(back.unused, 0);
    EXPECT_EQ(back.next, 0x11223344u);
}

// An all-zero image with only bytes 46 and 47 set decodes to unused 0x1234, low byte first, and
// encoding it again gives back the same 52 bytes.
TEST(BookRecord, UnusedBytesAreCarriedAsRead) {
    hashbook::record_image image{};
    image[46] = 0x34;
    image[47] = 0x12;
    book_record r;
    hashbook::decode(image, r);
    EXPECT_EQ(r.unused, 0x1234);
    hashbook::record_image again;
    hashbook::encode(r, again);
    EXPECT_EQ(again, image);
}

TEST(BookRecord, IndexEntryIsLittleEndian) {
    hashbook::index_image image;
    hashbook::encode(0xA1B2C3D4u, image);
    EXPECT_EQ(image, (hashbook::index_image{0xD4, 0xC3, 0xB2, 0xA1}));
    EXPECT_EQ(hashbook::decode(image), 0xA1B2C3D4u);
}

// chain_of keeps the top 16 bits of the 64-bit key, so 0x0001FFFFFFFFFFFF gives 1 whatever the low
// 48 bits hold.
TEST(BookRecord, ChainIsTheTopSixteenKeyBits) {
    EXPECT_EQ(hashbook::chain_of(0xFFFF000000000000ull), 65535);
    EXPECT_EQ(hashbook::chain_of(0x0001FFFFFFFFFFFFull), 1);
    EXPECT_EQ(hashbook::chain_of(0x0000FFFFFFFFFFFFull), 0);
}

}  // namespace
