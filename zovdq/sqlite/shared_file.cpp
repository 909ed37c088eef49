// shared_file.cpp: opening, checking and making a store's mapped files.
#include "zovdq/sqlite/shared_file.h"

#include "zovdq/zovdq.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zovdq {

namespace {

// Opens a fixed-size file, checks it and maps it shared, making it first when it is missing.
// mapSharedFile() drives this: makeSharedFile() builds a new file under a temporary name and links
// it into place, and the result is then opened and checked like one that was there before. The
// caller keeps the map and gives it back through unmapSharedFile() with the same kind, whose size
// sets the length unmapped.
constexpr std::size_t kMagicBytes = 16;

Status fileError(const SharedFileKind &kind, const std::string &path, const char *what, int error) {
    return status(ZOVDQ_RC_STORE_ERROR, std::string(kind.what) + " " + path + " " + what + ": " +
                                            std::strerror(error) + ".");
}

Status makeSharedFile(const std::string &path, const SharedFileKind &kind, bool &noRoom) {
    std::string temp = path + "-new" + std::to_string(getpid());
    int fd = ::open(temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return fileError(kind, temp, "cannot be made", errno);
    Status st;
    void *map = MAP_FAILED;
    // posix_fallocate returns its error instead of setting errno, hence rc in the message.
    if (int rc = posix_fallocate(fd, 0, static_cast<off_t>(kind.size)); rc != 0) {
        noRoom = rc == ENOSPC || rc == EDQUOT;
        st = fileError(kind, temp, "cannot be made", rc);
    } else if ((map = mmap(nullptr, kind.size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0)) ==
               MAP_FAILED) {
        st = fileError(kind, temp, "cannot be made", errno);
    } else {
        // When fill refuses, st carries its error and the file is never linked.
        if (kind.fill(map, path, st))
            std::memcpy(map, kind.magic, kMagicBytes);
        munmap(map, kind.size);
    }
    // Flushed before the link, so that the final name never refers to contents not yet written
    // out.
    if (st.ok() && fsync(fd) != 0)
        st = fileError(kind, temp, "cannot be written", errno);
    ::close(fd);
    // Unlike a rename, link never replaces a file already there, which another process may have
    // mapped; EEXIST therefore counts as success.
    if (st.ok() && link(temp.c_str(), path.c_str()) != 0 && errno != EEXIST)
        st = fileError(kind, path, "cannot be made", errno);
    unlink(temp.c_str());
    return st;
}

} // namespace

void *mapSharedFile(const std::string &path, const SharedFileKind &kind, Status &st, bool &noRoom) {
    noRoom = false;
    int fd = ::open(path.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT) {
        if (st = makeSharedFile(path, kind, noRoom); !st.ok())
            return nullptr;
        // Opened again by its path, since the file there may be the one another process linked
        // first.
        fd = ::open(path.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
    }
    if (fd < 0) {
        st = fileError(kind, path, "cannot be opened", errno);
        if (errno == ELOOP)
            st = status(ZOVDQ_RC_DATA_DIR,
                        std::string(kind.what) + " " + path + " is a symbolic link.");
        return nullptr;
    }
    Status notOurs =
        status(ZOVDQ_RC_STORE_ERROR, std::string(kind.what) + " " + path +
                                         " is not one of this library's " + kind.kinds + ".");
    struct stat info;
    // The size is checked before mapping, because touching pages past a shorter file's end raises
    // a signal.
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) ||
        info.st_size != static_cast<off_t>(kind.size) || info.st_uid != geteuid()) {
        ::close(fd);
        st = notOurs;
        return nullptr;
    }
    void *map = mmap(nullptr, kind.size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    // Saved because close may change errno; the map itself outlives the descriptor.
    int error = errno;
    ::close(fd);
    if (map == MAP_FAILED) {
        st = fileError(kind, path, "cannot be mapped", error);
        return nullptr;
    }
    if (std::memcmp(map, kind.magic, kMagicBytes) != 0) {
        munmap(map, kind.size);
        st = notOurs;
        return nullptr;
    }
    return map;
}

void unmapSharedFile(void *map, const SharedFileKind &kind) {
    munmap(map, kind.size);
}

} // namespace zovdq
