// Loading the two book files into the tables, index first.
#include "book/file_io.hpp"
#include "book/hashbook.hpp"

namespace hashbook {

// The index is read whole and closed before the book file is opened, so a failing book file leaves
// hash_index already replaced and hash_tab partly filled.
void load_all(const std::filesystem::path& folder) {
    element_file index_file = element_file::open_read(folder / index_file_name);
    index_image entry;
    for (std::int32_t i = 0; i < chain_count; ++i) {
        index_file.read(entry.data(), entry.size(), i, chain_count);
        hash_index[static_cast<std::size_t>(i)] = decode(entry);
    }
    index_file.close();

    element_file book_file = element_file::open_read(folder / book_file_name);
    record_image image;
    for (std::int32_t n = 1; n <= record_count; ++n) {
        // Record n is element n - 1, which read reports as element n of record_count.
        book_file.read(image.data(), image.size(), n - 1, record_count);
        decode(image, record(n));
    }
    book_file.close();
}

}  // namespace hashbook
