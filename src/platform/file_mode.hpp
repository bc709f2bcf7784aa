// The permission bits that a newly created file asks for; the process's
// umask narrows them, as for any new file.
#pragma once

#include <sys/types.h>

namespace platform {

inline constexpr mode_t new_file_mode = 0666;

}  // namespace platform
