// lock_file.cpp: the robust, process-shared mutexes of a store's lock file.
#include "zovdq/sqlite/lock_file.h"

#include "zovdq/sqlite/shared_file.h"
#include "zovdq/sqlite/board.h"
#include "zovdq/zovdq.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <linux/futex.h>
#include <pthread.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/syscall.h>
#include <thread>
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

// What glibc keeps as the owner of a mutex that is not recoverable.
constexpr int kNotRecoverable = INT_MAX;

// How often a waiter looks whether the lock it waits for can be taken at all.
constexpr auto kLookAgain = std::chrono::seconds(1);

// The kind that initMutex records in a mutex (glibc's layout, read to tell
// a sound mutex from a damaged one).
int soundKind() {
    static const int kind = [] {
        pthread_mutex_t mutex;
        if (!initMutex(&mutex))
            return -1;
        int k = mutex.__data.__kind;
        pthread_mutex_destroy(&mutex);
        return k;
    }();
    return kind;
}

bool soundKind(pthread_mutex_t *mutex) {
    return std::atomic_ref<int>(mutex->__data.__kind).load(std::memory_order_relaxed) ==
           soundKind();
}

// Whether the mutex can never be taken as it stands: not of the kind made
// here, marked not recoverable, or held by no thread that lives. A robust
// mutex's futex word is 0 (free), the holder's thread id with perhaps the
// waiters' bit, or, once its holder died, the owner-died bit (the next
// taker recovers it).
bool stuck(pthread_mutex_t *mutex) {
    if (!soundKind(mutex))
        return true;
    if (std::atomic_ref<int>(mutex->__data.__owner).load(std::memory_order_relaxed) ==
        kNotRecoverable)
        return true;
    auto word = static_cast<unsigned>(
        std::atomic_ref<int>(mutex->__data.__lock).load(std::memory_order_acquire));
    if (word == 0 || (word & FUTEX_OWNER_DIED) != 0)
        return false;
    auto tid = static_cast<pid_t>(word & FUTEX_TID_MASK);
    return tid == 0 || (kill(tid, 0) != 0 && errno == ESRCH);
}

timespec monotonic(StoreLock::Clock::time_point at) {
    // steady_clock is CLOCK_MONOTONIC on Linux.
    auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(at.time_since_epoch());
    timespec out{};
    out.tv_sec = static_cast<time_t>(ns.count() / 1000000000);
    out.tv_nsec = static_cast<long>(ns.count() % 1000000000);
    return out;
}

const SharedFileKind kLockFile{"Lock file", "lock files", sizeof(LockShared), kMagic,
                               [](void *map, const std::string &path, Status &st) {
                                   auto *shared = static_cast<LockShared *>(map);
                                   if (initMutex(&shared->turnstile) && initMutex(&shared->gate) &&
                                       initMutex(&shared->checkpoint))
                                       return true;
                                   st = status(ZOVDQ_RC_STORE_ERROR,
                                               "Lock file " + path + ": no robust mutexes.");
                                   return false;
                               }};

} // namespace

std::unique_ptr<StoreLock> StoreLock::open(const std::string &path, Status &st) {
    bool noRoom = false;
    void *map = mapSharedFile(path, kLockFile, st, noRoom);
    if (!map)
        return nullptr;
    auto lock = std::unique_ptr<StoreLock>(new StoreLock(static_cast<LockShared *>(map), path));
    LockShared *shared = lock->shared_;
    lock->repair(&shared->turnstile, "turnstile");
    lock->repair(&shared->gate, "write");
    lock->repair(&shared->checkpoint, "checkpoint");
    return lock;
}

StoreLock::~StoreLock() {
    unmapSharedFile(shared_, kLockFile);
}

bool StoreLock::repair(void *lock, const char *which) {
    auto *mutex = static_cast<pthread_mutex_t *>(lock);
    if (!stuck(mutex))
        return false;
    // One process at a time, and only what is still stuck once it may.
    int fd = ::open(path_.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    bool made = false;
    while (flock(fd, LOCK_EX) != 0 && errno == EINTR) {
    }
    if (stuck(mutex) && initMutex(mutex)) {
        made = true;
        if (!reported_)
            std::fprintf(stderr,
                         "zovdq: lock file %s: its %s lock could never be taken (damaged, or "
                         "held by no process that lives); it was made anew.\n",
                         path_.c_str(), which);
        reported_ = true;
        syscall(SYS_futex, &mutex->__data.__lock, FUTEX_WAKE, INT_MAX, nullptr, nullptr, 0);
    }
    flock(fd, LOCK_UN);
    ::close(fd);
    return made;
}

bool StoreLock::lockUntil(void *lock, Clock::time_point deadline, bool forever) {
    auto *mutex = static_cast<pthread_mutex_t *>(lock);
    const char *which = mutex == &shared_->turnstile ? "turnstile" : "write";
    if (!soundKind(mutex))
        repair(mutex, which);
    for (;;) {
        // In steps, so that a lock nobody can let go is found.
        Clock::time_point step = Clock::now() + kLookAgain;
        if (!forever)
            step = std::min(step, deadline);
        timespec until = monotonic(step);
        int rc = pthread_mutex_clocklock(mutex, CLOCK_MONOTONIC, &until);
        if (rc == EINTR)
            continue;
        if (rc == 0 || rc == EOWNERDEAD)
            return took(mutex, rc);
        if (repair(mutex, which))
            continue;
        if (!forever && Clock::now() >= deadline)
            return false;
        if (rc != ETIMEDOUT) // refused at once: wait out the step before looking again
            std::this_thread::sleep_until(step);
    }
}

bool StoreLock::tryLock(void *lock) {
    auto *mutex = static_cast<pthread_mutex_t *>(lock);
    if (!soundKind(mutex))
        repair(mutex, mutex == &shared_->checkpoint ? "checkpoint" : "write");
    return took(mutex, pthread_mutex_trylock(mutex));
}

bool StoreLock::lockWrite(Clock::time_point deadline, bool forever) {
    if (!lockUntil(&shared_->turnstile, deadline, forever))
        return false;
    bool got = lockUntil(&shared_->gate, deadline, forever);
    pthread_mutex_unlock(&shared_->turnstile);
    return got;
}

bool StoreLock::tryLockWrite() {
    if (!tryLock(&shared_->turnstile))
        return false;
    bool got = tryLock(&shared_->gate);
    pthread_mutex_unlock(&shared_->turnstile);
    return got;
}

void StoreLock::unlockWrite() {
    pthread_mutex_unlock(&shared_->gate);
    if (board_)
        board_->wakeNext();
}

bool StoreLock::tryLockCheckpoint() {
    if (tryLock(&shared_->checkpoint))
        return true;
    // The checkpoints' lock is only ever tried: look whether it is stuck.
    return repair(&shared_->checkpoint, "checkpoint") && tryLock(&shared_->checkpoint);
}

void StoreLock::unlockCheckpoint() {
    pthread_mutex_unlock(&shared_->checkpoint);
}

} // namespace zovdq
