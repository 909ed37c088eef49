// store_files.cpp: private folders, store files and the reserve.
#include "zovdq/store_files.h"

#include "zovdq/zovdq.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace zovdq {

// Checks that folders are this user's alone, opens store files without following symbolic links,
// and holds disk room back in a file. Reserve::open goes through openStoreFile and then ready,
// which fills the file; release empties it so that others can use the room, and a later ready
// takes it back.
std::string notPrivate(const struct stat &info) {
    // The owner is put right by chown (as root), not by chmod.
    if (info.st_uid != geteuid())
        return "is owned by another user; it must be this user's alone (chown it to this user)";
    if (info.st_mode & (S_IWGRP | S_IWOTH))
        return "may be written by group or others; it must be this user's alone (chmod go-w)";
    return {};
}

Status checkPrivateFolder(const std::string &path, bool follow, const char *what, int16_t rc) {
    struct stat info;
    // With follow, stat looks through a link, so the link test below can only match when follow is
    // false.
    if ((follow ? stat(path.c_str(), &info) : lstat(path.c_str(), &info)) != 0)
        return status(ZOVDQ_RC_STORE_ERROR, std::string(what) + " " + path +
                                                " cannot be read: " + std::strerror(errno) + ".");
    std::string reason;
    if (S_ISLNK(info.st_mode))
        reason = "is a symbolic link; it must be a folder of this user's alone";
    else if (!S_ISDIR(info.st_mode))
        return status(ZOVDQ_RC_STORE_ERROR, std::string(what) + " " + path + " is not a folder.");
    else
        reason = notPrivate(info);
    if (reason.empty())
        return {};
    return status(rc, std::string(what) + " " + path + " " + reason + ".");
}

// Returns a descriptor that the caller must close, or -1 with st set.
int openStoreFile(const std::string &path, int flags, Status &st) {
    int fd = ::open(path.c_str(), flags | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        if (errno == ELOOP)
            st = status(ZOVDQ_RC_DATA_DIR,
                        "Store file " + path + " is a symbolic link; the library follows none.");
        else
            st = status(ZOVDQ_RC_STORE_ERROR,
                        "Store file " + path + " cannot be opened: " + std::strerror(errno) + ".");
        return -1;
    }
    struct stat info;
    // Checks the descriptor, not the path, so the answer is about the very file that was opened.
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        st = status(ZOVDQ_RC_STORE_ERROR, "Store file " + path + " is not a regular file.");
        return -1;
    }
    return fd;
}

long long freeBytes(const std::string &path) {
    struct statvfs fs;
    // A failure counts as no room at all. f_bavail leaves out blocks kept for privileged users.
    if (statvfs(path.c_str(), &fs) != 0)
        return 0;
    return static_cast<long long>(fs.f_bavail) * static_cast<long long>(fs.f_frsize);
}

long long fileBytes(const std::string &path) {
    struct stat info;
    return lstat(path.c_str(), &info) == 0 ? static_cast<long long>(info.st_size) : 0;
}

Reserve::~Reserve() {
    if (fd_ >= 0)
        ::close(fd_);
}

Status Reserve::open(const std::string &path) {
    Status st;
    fd_ = openStoreFile(path, O_RDWR | O_CREAT, st);
    // The result is ignored: a disk too full for the reserve does not make open fail, and ready
    // can be called again later.
    if (fd_ >= 0)
        ready();
    return st;
}

bool Reserve::ready() {
    struct stat info;
    if (fd_ < 0 || fstat(fd_, &info) != 0)
        return false;
    if (info.st_size >= kBytes)
        return true;
    // Grows the file to kBytes (4 << 20 = 4,194,304) with its blocks really allocated; a sparse
    // file would hold nothing back.
    if (posix_fallocate(fd_, 0, kBytes) == 0)
        return true;
    // Gives back whatever a failed attempt had already taken.
    if (ftruncate(fd_, 0) != 0) {
        // What it took stays taken until the next try; nothing else is lost.
    }
    return false;
}

// A second call returns false until ready has refilled the file, so a caller that retries on true
// does not go on forever.
bool Reserve::release() {
    struct stat info;
    if (fd_ < 0 || fstat(fd_, &info) != 0 || info.st_size == 0)
        return false;
    return ftruncate(fd_, 0) == 0;
}

} // namespace zovdq
