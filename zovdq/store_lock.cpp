// store_lock.cpp: the robust, process-shared mutexes of a store's lock file.
#include "zovdq/store_lock.h"

#include "zovdq/store_board.h"
#include "zovdq/zovdq.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <pthread.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zovdq {

// The lock file's contents. A file of another layout (or version) is refused.
struct LockShared {
    char magic[16];
    pthread_mutex_t turnstile;
    pthread_mutex_t gate;
    pthread_mutex_t checkpoint;
};

namespace {

constexpr char kMagic[16] = "zovdq-lock 1";

bool initMutex(pthread_mutex_t *mutex) {
    pthread_mutexattr_t attr;
    if (pthread_mutexattr_init(&attr) != 0)
        return false;
    bool ok = pthread_mutexattr_setpshared(&attr, PTHREAD_PROCESS_SHARED) == 0 &&
              pthread_mutexattr_setrobust(&attr, PTHREAD_MUTEX_ROBUST) == 0 &&
              pthread_mutex_init(mutex, &attr) == 0;
    pthread_mutexattr_destroy(&attr);
    return ok;
}

// A lock whose holder died is taken over as it is: the store's own
// transactions keep the data consistent, the lock only orders the writers.
bool took(pthread_mutex_t *mutex, int rc) {
    if (rc == EOWNERDEAD) {
        pthread_mutex_consistent(mutex);
        return true;
    }
    return rc == 0;
}

bool lockUntil(pthread_mutex_t *mutex, StoreLock::Clock::time_point deadline, bool forever) {
    if (forever)
        return took(mutex, pthread_mutex_lock(mutex));
    // steady_clock is CLOCK_MONOTONIC on Linux.
    auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(deadline.time_since_epoch());
    timespec until{};
    until.tv_sec = static_cast<time_t>(ns.count() / 1000000000);
    until.tv_nsec = static_cast<long>(ns.count() % 1000000000);
    for (;;) {
        int rc = pthread_mutex_clocklock(mutex, CLOCK_MONOTONIC, &until);
        if (rc != EINTR)
            return took(mutex, rc);
    }
}

Status lockError(const std::string &path, const char *what) {
    return status(ZOVDQ_RC_STORE_ERROR,
                  "Lock file " + path + " " + what + ": " + std::strerror(errno) + ".");
}

// Makes a new lock file under a temporary name and links it into place, so
// that no process ever sees one half made. Another process may win the race;
// its file is as good.
Status makeLockFile(const std::string &path) {
    std::string temp = path + "-new" + std::to_string(getpid());
    int fd = ::open(temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return lockError(temp, "cannot be made");
    Status st;
    void *map = MAP_FAILED;
    if (ftruncate(fd, sizeof(LockShared)) != 0 ||
        (map = mmap(nullptr, sizeof(LockShared), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0)) ==
            MAP_FAILED)
        st = lockError(temp, "cannot be made");
    if (map != MAP_FAILED) {
        auto *shared = static_cast<LockShared *>(map);
        if (!initMutex(&shared->turnstile) || !initMutex(&shared->gate) ||
            !initMutex(&shared->checkpoint))
            st = status(ZOVDQ_RC_STORE_ERROR, "Lock file " + path + ": no robust mutexes.");
        std::memcpy(shared->magic, kMagic, sizeof kMagic);
        munmap(map, sizeof(LockShared));
    }
    if (st.ok() && fsync(fd) != 0)
        st = lockError(temp, "cannot be written");
    ::close(fd);
    if (st.ok() && link(temp.c_str(), path.c_str()) != 0 && errno != EEXIST)
        st = lockError(path, "cannot be made");
    unlink(temp.c_str());
    return st;
}

} // namespace

std::unique_ptr<StoreLock> StoreLock::open(const std::string &path, Status &st) {
    int fd = ::open(path.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT) {
        if (st = makeLockFile(path); !st.ok())
            return nullptr;
        fd = ::open(path.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
    }
    if (fd < 0) {
        st = lockError(path, "cannot be opened");
        if (errno == ELOOP)
            st = status(ZOVDQ_RC_DATA_DIR, "Lock file " + path + " is a symbolic link.");
        return nullptr;
    }
    struct stat info;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) ||
        info.st_size != static_cast<off_t>(sizeof(LockShared)) || info.st_uid != geteuid()) {
        ::close(fd);
        st = status(ZOVDQ_RC_STORE_ERROR,
                    "Lock file " + path + " is not one of this library's lock files.");
        return nullptr;
    }
    void *map = mmap(nullptr, sizeof(LockShared), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    ::close(fd);
    if (map == MAP_FAILED) {
        st = lockError(path, "cannot be mapped");
        return nullptr;
    }
    auto *shared = static_cast<LockShared *>(map);
    if (std::memcmp(shared->magic, kMagic, sizeof kMagic) != 0) {
        munmap(map, sizeof(LockShared));
        st = status(ZOVDQ_RC_STORE_ERROR,
                    "Lock file " + path + " is not one of this library's lock files.");
        return nullptr;
    }
    return std::unique_ptr<StoreLock>(new StoreLock(shared, sizeof(LockShared)));
}

StoreLock::~StoreLock() {
    munmap(shared_, size_);
}

bool StoreLock::lockWrite(Clock::time_point deadline, bool forever) {
    if (!lockUntil(&shared_->turnstile, deadline, forever))
        return false;
    bool got = lockUntil(&shared_->gate, deadline, forever);
    pthread_mutex_unlock(&shared_->turnstile);
    return got;
}

bool StoreLock::tryLockWrite() {
    if (!took(&shared_->turnstile, pthread_mutex_trylock(&shared_->turnstile)))
        return false;
    bool got = took(&shared_->gate, pthread_mutex_trylock(&shared_->gate));
    pthread_mutex_unlock(&shared_->turnstile);
    return got;
}

void StoreLock::unlockWrite() {
    pthread_mutex_unlock(&shared_->gate);
    if (board_)
        board_->wakeNext();
}

bool StoreLock::tryLockCheckpoint() {
    return took(&shared_->checkpoint, pthread_mutex_trylock(&shared_->checkpoint));
}

void StoreLock::unlockCheckpoint() {
    pthread_mutex_unlock(&shared_->checkpoint);
}

} // namespace zovdq
