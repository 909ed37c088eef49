// sync_shim.cpp: a library that the durability test loads into its workers
// (LD_PRELOAD). It appends to the file $ZOVDQ_SYNC_LOG, in the order they
// happen across all processes, a line for each fsync and fdatasync of a
// store's log (a file named *-wal) as it starts ("S+ tid") and once it has
// returned ("S- tid"), and for each write to such a log of an entry marked
// by $ZOVDQ_SYNC_MARK: "W " and the entry's bytes from the mark up to the
// next '.'. The workers append their own lines to the same file.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <string>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

int logFd() {
    static int fd = [] {
        const char *path = std::getenv("ZOVDQ_SYNC_LOG");
        return path ? open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600) : -1;
    }();
    return fd;
}

// One line, in one write, so that lines of processes do not mix.
void logLine(const std::string &line) {
    if (logFd() >= 0 && syscall(SYS_write, logFd(), line.data(), line.size()) < 0)
        std::abort();
}

bool isLog(int fd) {
    char link[64], path[4096];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    ssize_t n = readlink(link, path, sizeof path);
    return n >= 4 && std::memcmp(path + n - 4, "-wal", 4) == 0;
}

void logMarked(int fd, const void *buf, ssize_t written) {
    const char *mark = std::getenv("ZOVDQ_SYNC_MARK");
    if (written <= 0 || !mark || !*mark || !isLog(fd))
        return;
    const char *at = static_cast<const char *>(buf), *end = at + written;
    std::size_t markLength = std::strlen(mark);
    while ((at = static_cast<const char *>(memmem(at, end - at, mark, markLength)))) {
        // A page may also hold the leftovers of deleted entries, whole or not.
        const char *stop = static_cast<const char *>(std::memchr(at, '.', end - at));
        if (stop && stop - at <= 64 &&
            std::all_of(at, stop, [](char c) { return c > ' ' && c < 127; }))
            logLine("W " + std::string(at, stop) + "\n");
        ++at;
    }
}

template <typename F> F next(const char *name) {
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

int synced(const char *name, int fd) {
    static auto realFsync = next<int (*)(int)>("fsync");
    static auto realFdatasync = next<int (*)(int)>("fdatasync");
    bool log = isLog(fd);
    std::string tid = std::to_string(syscall(SYS_gettid));
    if (log)
        logLine("S+ " + tid + "\n");
    int rc = std::strcmp(name, "fsync") == 0 ? realFsync(fd) : realFdatasync(fd);
    if (log)
        logLine("S- " + tid + "\n");
    return rc;
}

} // namespace

extern "C" {

int fsync(int fd) {
    return synced("fsync", fd);
}

int fdatasync(int fd) {
    return synced("fdatasync", fd);
}

ssize_t write(int fd, const void *buf, size_t count) {
    static auto real = next<ssize_t (*)(int, const void *, size_t)>("write");
    ssize_t n = real(fd, buf, count);
    logMarked(fd, buf, n);
    return n;
}

ssize_t pwrite(int fd, const void *buf, size_t count, off_t offset) {
    static auto real = next<ssize_t (*)(int, const void *, size_t, off_t)>("pwrite");
    ssize_t n = real(fd, buf, count, offset);
    logMarked(fd, buf, n);
    return n;
}

ssize_t pwrite64(int fd, const void *buf, size_t count, off64_t offset) {
    static auto real = next<ssize_t (*)(int, const void *, size_t, off64_t)>("pwrite64");
    ssize_t n = real(fd, buf, count, offset);
    logMarked(fd, buf, n);
    return n;
}
}
