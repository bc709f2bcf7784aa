// Replacing a book file whole. The new contents go to a temporary file beside
// the file they replace and are sent to the disk; only then does the
// temporary file take the file's name. Until that rename the file stays as it
// was, and a replacement that does not get there removes its temporary file.
#pragma once

#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <string>

#include "book/file_io.hpp"

namespace hashbook {

class file_replacement {
public:
    // Looks at the file that path names, through any symbolic links, and
    // changes nothing. The file must be absent or a regular file that this
    // process may write: anything else is a use_error, found without
    // opening it (so never blocking). A folder on the way that is missing or
    // no folder is a name_error.
    explicit file_replacement(const std::filesystem::path& path);
    // Removes the temporary file unless it has taken the file's name.
    ~file_replacement();
    file_replacement(const file_replacement&) = delete;
    file_replacement& operator=(const file_replacement&) = delete;

    const std::string& name() const { return name_; }
    // Whether other would write this same file: one name a link (hard or
    // symbolic) to the other, or both links to one file.
    bool same_file(const file_replacement& other) const;

    // Creates the temporary file in the folder of the file (of a link's
    // target), with the file's permission bits, or with those of any new file
    // when it is absent, and returns it for writing.
    element_file& start();
    // Sends the temporary file to the disk and closes it: device_error when
    // either fails.
    void finish();
    // Gives the temporary file the file's name: the file is replaced.
    void commit();

private:
    std::string name_;              // as given, for the error reports
    std::filesystem::path target_;  // the file that is written: links followed
    std::filesystem::path place_;   // target_ with its folder made canonical
    std::optional<struct ::stat> existing_;  // the file as found; none when absent
    std::filesystem::path temporary_;        // empty while there is none
    std::optional<element_file> file_;
};

}  // namespace hashbook
