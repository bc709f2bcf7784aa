// What a folder holds, entry by entry, for telling that an operation left it
// exactly as it was: each entry's kind, permission bits and contents (a
// file's size and a hash of its bytes, a link's target). FIFOs and devices
// are never opened.
#pragma once

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>

namespace book_test {

inline std::string entry_image(const std::filesystem::path& entry) {
    namespace fs = std::filesystem;
    struct stat status {};
    if (::lstat(entry.c_str(), &status) != 0) return "gone";
    std::ostringstream image;
    image << std::oct << (status.st_mode & 07777) << std::dec << " ";
    if (S_ISLNK(status.st_mode)) {
        image << "link to " << fs::read_symlink(entry).string();
    } else if (S_ISREG(status.st_mode)) {
        std::ifstream in(entry, std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        image << "file of " << bytes.size() << " bytes, hash " << std::hash<std::string>{}(bytes);
    } else if (S_ISDIR(status.st_mode)) {
        image << "folder";
    } else {
        image << "other, type " << (status.st_mode & S_IFMT);
    }
    return image.str();
}

// Every entry under folder (links not followed) but those named in ignored.
inline std::map<std::string, std::string> folder_snapshot(
    const std::filesystem::path& folder, const std::set<std::string>& ignored = {}) {
    std::map<std::string, std::string> entries;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        const std::string name = entry.path().lexically_relative(folder).string();
        if (!ignored.contains(name)) entries[name] = entry_image(entry.path());
    }
    return entries;
}

}  // namespace book_test
