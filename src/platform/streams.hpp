// The standard streams at start-up: the engine relies on descriptors 0, 1
// and 2 being its console, so none of its own files may take one of them.
#pragma once

namespace platform {

// Opens /dev/null on each standard descriptor (0, 1, 2) that the starting
// process left closed; the others stay as they are. Call it before any file
// is opened. False when /dev/null could not be put in place.
bool open_closed_standard_streams();

}  // namespace platform
