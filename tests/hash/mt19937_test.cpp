// The MT19937 generator: outputs against independent references (the
// reference test program's sequence, std::mt19937 for the one-word seeding,
// Python's init_by_array seeding for other key arrays), key ownership,
// whole-record copies and the state image.
#include "hash/mt19937.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "common/errors.hpp"

namespace {

using mt19937::generator;
using mt19937::key_array;

// These keys also feed later tests, where a first draw of 1067595299 shows that the state was
// seeded from them.
const key_array reference_keys = {0x123, 0x234, 0x345, 0x456};

// Makes count draws in order, advancing g's state, so calling it twice on one generator gives
// consecutive stretches of the sequence.
std::vector<std::uint32_t> draws(generator& g, int count) {
    std::vector<std::uint32_t> out;
    for (int i = 0; i < count; ++i) out.push_back(mt19937::random(g));
    return out;
}

TEST(Mt19937, ArraySeedingGivesReferenceSequence) {
    generator g;
    // A default generator starts at index 625, one past the 624 state words, which marks it as
    // never seeded. An array reset sets 624, so the next draw regenerates the whole vector before
    // returning a word.
    EXPECT_EQ(g.index, 625);
    EXPECT_EQ(g.seed, 19650218u);
    mt19937::reset(g, reference_keys);
    EXPECT_EQ(g.index, 624);
    // After array seeding the seed field holds default_seed, whatever it held before.
    EXPECT_EQ(g.seed, mt19937::default_seed);

    const auto out = draws(g, 1000);
    const std::vector<std::uint32_t> first = {1067595299u, 955945823u,  477289528u,  4107218783u,
                                              4228976476u, 3344332714u, 3355579695u, 227628506u,
                                              810200273u,  2591290167u};
    EXPECT_EQ(std::vector<std::uint32_t>(out.begin(), out.begin() + 10), first);
    // Around the second regeneration of the vector, and the last output of
    // the reference program's thousand.
    EXPECT_EQ(out[623], 144400272u);
    // Output 623 is the last word of the first 624-word block and 624 the first after the next
    // regeneration.
    EXPECT_EQ(out[624], 3768408841u);
    EXPECT_EQ(out[999], 3460025646u);
}

TEST(Mt19937, OneWordSeedingMatchesStandardEngine) {
    // The seeds include the extremes 0 and 0xFFFFFFFF and the standard engine's default 5489. The
    // 1500 draws cross the regenerations at 624 and 1248.
    for (const std::uint32_t seed : {0u, 1u, 5489u, 19650218u, 0xFFFFFFFFu}) {
        generator g;
        mt19937::reset(g, seed);
        EXPECT_EQ(g.index, 624);
        std::mt19937 reference(seed);
        for (int i = 0; i < 1500; ++i) {
            // ASSERT ends the test at the first mismatch, so one bad seed reports a single draw
            // rather than hundreds.
            ASSERT_EQ(mt19937::random(g), reference()) << "seed " << seed << " draw " << i;
        }
    }
}

// Key arrays of other lengths, against Python's random.seed, which seeds by
// the same init_by_array from the 32-bit words of an integer.
TEST(Mt19937, KeyArraysOfOtherLengths) {
    key_array long_keys;  // longer than the state: the first pass runs once per word
    // Unsigned multiplication wraps modulo 2^32, so each word is i*2654435761+7 reduced to 32
    // bits.
    for (std::uint32_t i = 0; i < 700; ++i) long_keys.push_back(i * 2654435761u + 7u);
    struct Case {
        key_array keys;
        std::vector<std::uint32_t> expected;
    };
    // The one-word array {5} still goes through array seeding, so its reference is Python's
    // sequence and not std::mt19937(5).
    const Case cases[] = {
        {long_keys, {3173101966u, 981724892u, 3855437253u}},
        {{5}, {2675342405u, 1097127993u, 3185950873u}},
    };
    for (const auto& c : cases) {
        generator g;
        mt19937::reset(g, c.keys);
        EXPECT_EQ(draws(g, 3), c.expected) << "key length " << c.keys.size();
    }
}

TEST(Mt19937, SecondResetHoldsSecondArray) {
    generator g;
    mt19937::reset(g, key_array{1, 2, 3});
    mt19937::reset(g, reference_keys);
    // The second reset replaces the held keys rather than appending to them. The first draw
    // matches the plain reference, so {1, 2, 3} leaves no trace in the state.
    EXPECT_EQ(g.keys, reference_keys);
    EXPECT_EQ(mt19937::random(g), 1067595299u);
}

TEST(Mt19937, NewSeedKeepsAndUsesHeldKeys) {
    generator g;
    mt19937::reset(g, reference_keys);
    mt19937::random(g);
    // With keys held, a one-word reset keeps them and seeds from them. With default_seed this
    // reproduces the array seeding's first output.
    mt19937::reset(g, mt19937::default_seed);
    EXPECT_EQ(g.keys, reference_keys);
    EXPECT_EQ(mt19937::random(g), 1067595299u);

    generator other;
    // Giving seed and keys together equals a one-word reset on a generator that already holds
    // those keys, as g does here.
    mt19937::reset(other, 5489u, reference_keys);
    mt19937::reset(g, 5489u);
    EXPECT_EQ(draws(g, 5), draws(other, 5));
}

TEST(Mt19937, UnseededGeneratorSeedsFromClockOnFirstDraw) {
    generator g;
    const std::uint32_t first = mt19937::random(g);
    // The first draw seeds the generator and then advances it, leaving index at 1. The clock seed
    // is recorded in g.seed, and the replay below depends on that.
    EXPECT_EQ(g.index, 1);
    EXPECT_NE(g.seed, mt19937::default_seed);
    generator replay;
    mt19937::reset(replay, g.seed);
    EXPECT_EQ(mt19937::random(replay), first);
}

TEST(Mt19937, RestartAndCopiesReplayTheSequence) {
    generator g;
    mt19937::reset(g, reference_keys);
    // 700 draws cross one regeneration, so restart must rebuild the state from the seed and keys
    // and not just rewind the index.
    const auto from_start = draws(g, 700);

    mt19937::restart(g);
    EXPECT_EQ(draws(g, 700), from_start);

    generator saved;
    // The two-argument save copies g's whole record, state and position included, so restore
    // resumes at the 700th draw.
    mt19937::save(g, saved);
    const auto next = draws(g, 30);
    mt19937::restore(g, saved);
    EXPECT_EQ(draws(g, 30), next);

    // A reset from another generator copies its seed and keys and reseeds.
    generator copy;
    // g is 730 draws in here, yet the copy starts from the beginning. Resetting from another
    // generator reseeds from its seed and keys instead of copying its state vector.
    mt19937::reset(copy, g);
    EXPECT_EQ(draws(copy, 700), from_start);

    // Copies hold their own key arrays.
    mt19937::reset(g, key_array{9});
    // Replacing g's keys after the copies does not reach saved or copy.
    EXPECT_EQ(saved.keys, reference_keys);
    EXPECT_EQ(copy.keys, reference_keys);
}

TEST(Mt19937, Magic) {
    // Only the low bit matters: odd inputs give 0x9908B0DF and even ones 0, whatever the high
    // bits, as 0x80000001 and 0xFFFFFFFE show.
    EXPECT_EQ(mt19937::magic(0), 0u);
    EXPECT_EQ(mt19937::magic(1), 0x9908B0DFu);
    EXPECT_EQ(mt19937::magic(0xFFFFFFFEu), 0u);
    EXPECT_EQ(mt19937::magic(0x80000001u), 0x9908B0DFu);
}

TEST(Mt19937, SquareModN) {
    struct Case {
        std::int32_t x, n;
    };
    const Case cases[] = {{2, 94833359},        {94833357, 94833359}, {47416678, 47416679},
                          {134217727, 94833359}, {-5, 7},              {0, 3},
                          {2147483647, 97}};
    for (const auto& c : cases) {
        // The 128-bit square gives the exact reference. The cases cover x at or above n, x = n-1,
        // zero, and a negative x: for -5 and 7, 25 % 7 = 4.
        __int128 sq = static_cast<__int128>(c.x) * c.x;
        const auto expected = static_cast<std::int32_t>(sq % c.n);
        EXPECT_EQ(mt19937::square_mod_n(c.x, c.n), expected) << c.x << " " << c.n;
    }
}

// ---------------------------------------------------------------- state image

constexpr std::size_t header_without_k = 29;  // tag and "<"

TEST(Mt19937Image, Layout) {
    struct Case {
        key_array keys;
        const char* k_text;
        std::size_t body_bytes;
    };
    // The body is 625 state words (2500 bytes), then the 4-byte index and the 4-byte seed, then K
    // key bytes. That is 2508 with no keys and 2524 with K = 16 for four keys.
    const Case cases[] = {{{}, " 0", 2508}, {reference_keys, " 16", 2524}};
    for (const auto& c : cases) {
        generator g;
        mt19937::reset(g, 42u, c.keys);
        // The one draw leaves index at 1, which is read back below; the seed 42 shows as 0x2A.
        mt19937::random(g);
        const std::string image = mt19937::save(g);
        EXPECT_EQ(image.substr(0, header_without_k), "QorMT19937 Generator State: <");
        // The header text holds no '>', so the first '>' closes the K field.
        const std::size_t close = image.find('>');
        ASSERT_NE(close, std::string::npos);
        EXPECT_EQ(image.substr(header_without_k, close - header_without_k), c.k_text);
        EXPECT_EQ(image.size() - close - 1, c.body_bytes);
        // State word 0, then the index (1 after one draw) little-endian.
        const std::size_t index_at = close + 1 + 625 * 4;
        EXPECT_EQ(image.substr(index_at, 4), std::string("\x01\x00\x00\x00", 4));
        EXPECT_EQ(image.substr(index_at + 4, 4), std::string("\x2A\x00\x00\x00", 4));
    }
}

TEST(Mt19937Image, RoundTripContinuesTheSequence) {
    for (const key_array& keys : {key_array{}, reference_keys}) {
        generator g;
        mt19937::reset(g, keys);
        draws(g, 3);
        const std::string image = mt19937::save(g);

        generator restored;
        // The keys {7, 7} are held beforehand so that the empty-key case can show the array is
        // left untouched.
        mt19937::reset(restored, key_array{7, 7});
        mt19937::reset(restored, image);
        EXPECT_EQ(restored.index, g.index);
        EXPECT_EQ(restored.seed, g.seed);
        // An image without keys leaves the held array as it was.
        const key_array expected_keys = keys.empty() ? key_array{7, 7} : keys;
        EXPECT_EQ(restored.keys, expected_keys);
        EXPECT_EQ(draws(restored, 700), draws(g, 700));
    }
}

TEST(Mt19937Image, NeverSeededImageStaysNeverSeeded) {
    generator fresh;
    generator g;
    mt19937::reset(g, reference_keys);
    // g was seeded before, yet loading the fresh image restores the never-seeded index, so the
    // index comes from the image.
    mt19937::reset(g, mt19937::save(fresh));
    EXPECT_EQ(g.index, mt19937::never_seeded);
}

// Overwrites the 4-byte word at byte offset at of the image body.
std::string with_word(std::string image, std::size_t at, std::uint32_t w) {
    // The body starts just past the first '>', and at counts from there. index_offset 2500 is the
    // index word.
    const std::size_t body = image.find('>') + 1;
    for (int b = 0; b < 4; ++b) image[body + at + b] = static_cast<char>((w >> (8 * b)) & 0xFF);
    return image;
}

// Only the text between the 29-byte header and '>' changes; '>' and the body are kept.
std::string with_k(const std::string& image, const std::string& k_text) {
    const std::size_t close = image.find('>');
    return image.substr(0, header_without_k) + k_text + image.substr(close);
}

TEST(Mt19937Image, BadImagesRaiseAndLeaveGeneratorUnchanged) {
    generator source;
    mt19937::reset(source, reference_keys);
    const std::string good = mt19937::save(source);
    constexpr std::size_t index_offset = 625 * 4;

    std::string wrong_tag = good;
    // The tag is compared case by case, so a lower-case first letter is rejected.
    wrong_tag[0] = 'q';
    // This has the header and a K but no '>' and no body.
    std::string no_close = good.substr(0, header_without_k) + " 16";
    struct Case {
        const char* name;
        std::string image;
    };
    std::vector<Case> cases = {
        {"empty", ""},
        {"wrong tag", wrong_tag},
        {"tag only", std::string(mt19937::gen_tag)},
        {"no closing bracket", no_close},
        {"letters for K", with_k(good, "abc")},
        {"empty K", with_k(good, "")},
        {"K with junk", with_k(good, " 16x")},
        {"K not a multiple of 4", with_k(good, " 15")},
        {"K beyond the image", with_k(good, " 20")},
        {"huge K", with_k(good, " 99999999999999999999")},
        {"negative index", with_word(good, index_offset, 0xFFFFFFFFu)},
        {"index past never seeded", with_word(good, index_offset, 626)},
    };
    // Every truncation of a good image.
    for (std::size_t len = 0; len < good.size(); ++len) {
        // Lengths 0 to size-1 include the empty string and the header alone. With K = 16, every
        // prefix is short of some bytes.
        cases.push_back({"truncated", good.substr(0, len)});
    }

    generator g;
    // g is given a seed, keys and index unlike the source, so any partial load from a bad image
    // would show in its saved image.
    mt19937::reset(g, 99u, key_array{1, 2});
    mt19937::random(g);
    const std::string before = mt19937::save(g);
    for (const auto& c : cases) {
        try {
            mt19937::reset(g, c.image);
            ADD_FAILURE() << c.name << " (" << c.image.size() << " bytes): no error";
        } catch (const errors::explicit_check_error& e) {
            // Every rejection raises the same error with the same message.
            EXPECT_EQ(e.message(), "mt19937:412 explicit raise") << c.name;
        }
        ASSERT_EQ(mt19937::save(g), before) << c.name;
    }
}

TEST(Mt19937Image, AcceptedVariants) {
    generator source;
    mt19937::reset(source, reference_keys);
    const std::string good = mt19937::save(source);
    struct Case {
        const char* name;
        std::string image;
        key_array keys_after;
    };
    // Byte 28 is swapped for '[' and still accepted, so that byte is not checked. K may carry
    // surrounding blanks, and bytes after the keys are ignored.
    const Case cases[] = {
        {"blanks around K", with_k(good, "   16 "), reference_keys},
        {"other character for <", good.substr(0, 28) + "[" + good.substr(29), reference_keys},
        {"trailing bytes", good + "xyz", reference_keys},
        // K of 0 or less keeps the held keys; the bytes after the seed are unread.
        {"K zero", with_k(good, " 0"), key_array{3}},
        {"K negative", with_k(good, "-4"), key_array{3}},
    };
    for (const auto& c : cases) {
        generator g;
        mt19937::reset(g, key_array{3});
        mt19937::reset(g, c.image);
        EXPECT_EQ(g.keys, c.keys_after) << c.name;
        // source is copied by value for each case, so every case compares against its first five
        // draws.
        generator copy = source;
        EXPECT_EQ(draws(g, 5), draws(copy, 5)) << c.name;
    }
}

}  // namespace
