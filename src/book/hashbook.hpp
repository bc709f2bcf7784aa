// The opening book: positions keyed by their Zobrist key, up to 16 moves
// each, held in two static tables loaded once from "book.bin" and
// "booki.bin", and the operations that build a book and write those files.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>

#include "book/file_errors.hpp"
#include "book/record.hpp"
#include "common/types.hpp"
#include "hash/mt19937.hpp"
#include "platform/clock.hpp"

namespace hashbook {

inline constexpr const char* book_file_name = "book.bin";
inline constexpr const char* index_file_name = "booki.bin";

// Records 1..record_count; record n is hash_tab[n - 1] (see record()).
extern std::array<book_record, record_count> hash_tab;
// Chain heads by the key's top 16 bits; 0 = empty chain.
extern std::array<std::uint32_t, chain_count> hash_index;
// The record number the builder takes next; 1 at start.
extern std::int32_t last_elt;
// The book's own generator for the choice among a position's moves; it owns
// the four seed keys (g.keys).
extern mt19937::generator g;
// Local date and time read at start-up.
extern std::int32_t year;
extern std::int32_t month;
extern std::int32_t day;
extern std::int64_t seconds;  // nanoseconds since local midnight

inline book_record& record(std::int32_t n) { return hash_tab[static_cast<std::size_t>(n - 1)]; }

// Module start-up: empty tables, last_elt 1, generator seeded from the local
// date and time. start_up_at does the same from a given date (tests).
void start_up();
void start_up_at(const platform::local_date& now);

// Seconds since midnight to the nearest whole second, a half going up.
std::uint32_t seconds_key(std::int64_t nanoseconds);

// Reads "booki.bin" then "book.bin" from folder (the working directory when
// empty) into the tables. Missing, unopenable or short files raise
// name_error, use_error, end_error, data_error or device_error.
void load_all(const std::filesystem::path& folder = {});

// The book move for the position keyed by bitboards::z_i, chosen at random
// among its stored moves, or (-1, -1). The arguments are not read. Writes
// its lines to the log.
move_pair get_book(color side, castle_flags_t castle_flags, std::int32_t ep_square);

// Adds move from -> to of the position key with result character result
// ('1', '5' or any other). Returns false, adding nothing, when the position
// is new and every record is in use.
bool put_book(std::uint64_t key, std::uint8_t from, std::uint8_t to, char result);

// Writes both tables whole to "book.bin" and "booki.bin" in folder (the
// working directory when empty), replacing the pair whole or not at all: a
// symbolic link is replaced at its target and an existing file keeps its
// permission bits. Anything but a regular file in place of either, or the
// two names for one file, is refused (use_error) without blocking, before
// anything is written; a failed write (device_error) leaves both as they were.
void save_all(const std::filesystem::path& folder = {});

// Records in use plus one.
std::int32_t get_last();

}  // namespace hashbook
