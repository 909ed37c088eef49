// store_files.h: the folders and files a store keeps, opened without
// following symbolic links, and the reserve that lets a full disk be drained.
#pragma once

#include "zovdq/status.h"
#include "zovdq/zovdq.h"

#include <cstdint>
#include <string>
#include <sys/stat.h>

namespace zovdq {

// Why a file or folder of these attributes is not this user's alone (owned
// by another user, or writable by group or others), followed by what fixes
// it; empty when it is.
std::string notPrivate(const struct stat &info);

// A folder that only this user may change: a folder (a symbolic link to one
// only when follow), owned by the effective user, not writable by group or
// others. Otherwise rc (DATA_DIR, or STORE_ERROR when it cannot be read)
// with the reason; `what` names it in the message.
Status checkPrivateFolder(const std::string &path, bool follow, const char *what,
                          int16_t rc = ZOVDQ_RC_DATA_DIR);

// Opens (flags as open(2), O_NOFOLLOW and O_CLOEXEC added) a regular file of
// the store, mode 0600 when made: rc DATA_DIR for a symbolic link,
// STORE_ERROR for anything else that fails or is not a regular file.
int openStoreFile(const std::string &path, int flags, Status &st);

// The room left to this user on the file system of path (0 when unknown).
long long freeBytes(const std::string &path);
// The length of a file (0 when there is none).
long long fileBytes(const std::string &path);

// Room held back where the store lives (<store>-reserve): sends need it in
// place, and a receive, clear or delete that finds the disk full lets it go
// and tries again, so a full disk can always be drained.
class Reserve {
  public:
    static constexpr long long kBytes = ZOVDQ_RESERVE;
    Reserve() = default;
    ~Reserve();
    Reserve(const Reserve &) = delete;
    Reserve &operator=(const Reserve &) = delete;
    Status open(const std::string &path);
    // Whether the reserve is in place, taking its room again when it can.
    bool ready();
    // Lets its room go; false when there was none to let go.
    bool release();

  private:
    int fd_ = -1;
};

} // namespace zovdq
