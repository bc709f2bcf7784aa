// Zobrist key tables, the whole-position key and its consistency check.
#include <cstddef>

#include "board/bitboards.hpp"
#include "common/errors.hpp"
#include "hash/hash.hpp"

namespace hash {

mt19937::generator g;

namespace {

// One key from two draws, the first one becoming the low word.
std::uint64_t draw_key() {
    const std::uint64_t low = mt19937::random(g);
    const std::uint64_t high = mt19937::random(g);
    return (high << 32) | low;
}

}  // namespace

void start_up() {
    g = mt19937::generator{};
    mark_all_empty();
    mt19937::reset(g, mt19937::key_array(keys.begin(), keys.end()));
    bitboards::z_c = draw_key();
    // Keys are drawn for all 16 codes, the unused ones included.
    for (auto& square_keys : bitboards::z_p) {
        for (auto& key : square_keys) key = draw_key();
    }
}

void make_z_i(color side) {
    std::uint64_t key = 0;
    for (std::size_t s = 0; s < bitboards::chess_board.size(); ++s) {
        const piece_code code = bitboards::chess_board[s];
        if (code != bitboards::empty) key ^= bitboards::z_p[s][code];
    }
    if (side == bitboards::black) key ^= bitboards::z_c;
    bitboards::z_i = key;
}

void check_hash(color side) {
    const std::uint64_t kept = bitboards::z_i;
    make_z_i(side);
    if (bitboards::z_i != kept) errors::raise_explicit("hash:93");
}

}  // namespace hash
