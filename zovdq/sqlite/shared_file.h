// shared_file.h: a file beside a store that its processes map and share
// (the lock file, the request board): opened without following a symbolic
// link, checked to be one of this library's, and made whole when missing.
#pragma once

#include "zovdq/status.h"

#include <cstddef>
#include <functional>
#include <string>

namespace zovdq {

struct SharedFileKind {
    const char *what;  // for messages: "Lock file"
    const char *kinds; // for messages: "lock files"
    std::size_t size;  // the file's exact length
    const char *magic; // the 16 bytes it starts with
    // Fills a new file's map (the magic is written after); false: it cannot
    // be used, with the message in st.
    std::function<bool(void *map, const std::string &path, Status &st)> fill;
};

// Maps the file at path, owned by this user, of kind's size and magic.
// A missing file is made under a temporary name, its room taken at once (so
// that a write to the map cannot fault on a full disk), filled, written out
// and linked into place, so that no process ever sees one half made; another
// process may win that race, and its file is as good. Null with st set when
// it cannot be; noRoom then says that the disk had no room to make it.
void *mapSharedFile(const std::string &path, const SharedFileKind &kind, Status &st, bool &noRoom);
void unmapSharedFile(void *map, const SharedFileKind &kind);

} // namespace zovdq
