// Building a book in memory (put_book) and writing both files (save_all).
#include "book/file_io.hpp"
#include "book/hashbook.hpp"
#include "book/replace.hpp"

namespace hashbook {

namespace {

constexpr char result_white_wins = '1';
constexpr char result_draw = '5';

bool same_key(const book_record& r, book_key k) {
    return r.key.low == k.low && r.key.high == k.high;
}

// Takes the next free record, or 0 when all are in use.
std::uint32_t take_record() {
    if (last_elt > record_count) return no_record;
    return static_cast<std::uint32_t>(last_elt++);
}

bool valid(std::uint32_t n) { return n >= 1 && n <= static_cast<std::uint32_t>(record_count); }

// The record of key, linked in as a new one at the end of its chain when
// absent; 0 when it is absent and no record is free (or the chain is broken).
std::uint32_t find_or_add(std::uint64_t key) {
    const book_key k = split_key(key);
    std::uint32_t& head = hash_index[static_cast<std::size_t>(chain_of(key))];
    if (head == no_record) return head = take_record();
    std::uint32_t n = head;
    for (std::int32_t steps = 0; valid(n) && steps < record_count; ++steps) {
        book_record& r = record(static_cast<std::int32_t>(n));
        if (same_key(r, k)) return n;
        if (r.next == no_record) return r.next = take_record();
        n = r.next;
    }
    return no_record;
}

}  // namespace

bool put_book(std::uint64_t key, std::uint8_t from, std::uint8_t to, char result) {
    const std::uint32_t n = find_or_add(key);
    if (n == no_record) return false;
    book_record& r = record(static_cast<std::int32_t>(n));
    r.key = split_key(key);
    if (result == result_white_wins)
        ++r.count_1;
    else if (result == result_draw)
        ++r.count_5;
    else
        ++r.count_other;
    for (book_slot& slot : r.moves) {
        if (slot.from == from && slot.to == to) break;
        if (slot.from == empty_square) {
            slot = {from, to};
            break;
        }
    }
    return true;
}

// Both files are checked before anything is written, and each is written
// whole under a temporary name before either takes its place: a file that
// cannot be written, or a write that fails, leaves the earlier book whole.
void save_all(const std::filesystem::path& folder) {
    file_replacement book(folder / book_file_name);
    file_replacement index(folder / index_file_name);
    if (book.same_file(index))
        throw use_error(book.name() + " and " + index.name() + " are the same file");

    element_file& book_file = book.start();
    record_image image;
    for (std::int32_t n = 1; n <= record_count; ++n) {
        encode(record(n), image);
        book_file.write(image.data(), image.size());
    }
    book.finish();

    element_file& index_file = index.start();
    index_image entry;
    for (std::uint32_t head : hash_index) {
        encode(head, entry);
        index_file.write(entry.data(), entry.size());
    }
    index.finish();

    // Only the renames are left, each in a folder where a file was just
    // made; once the first is done the earlier pair cannot be put back.
    book.commit();
    index.commit();
}

}  // namespace hashbook
