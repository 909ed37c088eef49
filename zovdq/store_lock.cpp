// store_lock.cpp: the robust, process-shared mutexes of a store's lock file.
#include "zovdq/store_lock.h"

#include "zovdq/shared_file.h"
#include "zovdq/store_board.h"
#include "zovdq/zovdq.h"

#include <cerrno>
#include <ctime>
#include <pthread.h>

namespace zovdq {

// The lock file's contents. A file of another layout (or version) is refused.
struct LockShared {
    char magic[16];
    // Taken before the gate wherever both are taken, so two writers cannot block each other.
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
    // Without the shared setting other processes could not use the mutex; without the robust one,
    // a holder's death would leave the waiters blocked for good.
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
        // EOWNERDEAD already gives the caller the lock. Unlocked without this call, the mutex
        // would be unusable from then on.
        pthread_mutex_consistent(mutex);
        return true;
    }
    // A timeout or a busy mutex ends here as false, like any other error.
    return rc == 0;
}

bool lockUntil(pthread_mutex_t *mutex, StoreLock::Clock::time_point deadline, bool forever) {
    if (forever)
        return took(mutex, pthread_mutex_lock(mutex));
    // steady_clock is CLOCK_MONOTONIC on Linux.
    auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(deadline.time_since_epoch());
    timespec until{};
    // 12.25 s on the clock becomes 12 and 250000000.
    until.tv_sec = static_cast<time_t>(ns.count() / 1000000000);
    until.tv_nsec = static_cast<long>(ns.count() % 1000000000);
    for (;;) {
        // The deadline is absolute, so going round again does not lengthen the wait.
        int rc = pthread_mutex_clocklock(mutex, CLOCK_MONOTONIC, &until);
        if (rc != EINTR)
            return took(mutex, rc);
    }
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
    // Unlike the board, a store gets no pass for a full disk here: st is left as mapSharedFile set
    // it.
    if (!map)
        return nullptr;
    return std::unique_ptr<StoreLock>(new StoreLock(static_cast<LockShared *>(map)));
}

StoreLock::~StoreLock() {
    unmapSharedFile(shared_, kLockFile);
}

bool StoreLock::lockWrite(Clock::time_point deadline, bool forever) {
    if (!lockUntil(&shared_->turnstile, deadline, forever))
        return false;
    // Shares the deadline with the turnstile, so both waits together stay within it.
    bool got = lockUntil(&shared_->gate, deadline, forever);
    // Let go even when the gate timed out, or every later writer would be stuck behind it.
    pthread_mutex_unlock(&shared_->turnstile);
    return got;
}

bool StoreLock::tryLockWrite() {
    // A waiter for the gate holds the turnstile, so failing here keeps this call from jumping the
    // queue.
    if (!took(&shared_->turnstile, pthread_mutex_trylock(&shared_->turnstile)))
        return false;
    bool got = took(&shared_->gate, pthread_mutex_trylock(&shared_->gate));
    pthread_mutex_unlock(&shared_->turnstile);
    return got;
}

void StoreLock::unlockWrite() {
    // Must run on the thread that took the lock, since a robust mutex refuses any other. It comes
    // before the wake so that the woken poster can find the gate free.
    pthread_mutex_unlock(&shared_->gate);
    if (board_)
        board_->wakeNext();
}

bool StoreLock::tryLockCheckpoint() {
    // A checkpoint lock whose holder died is taken over too, so a crash does not stop later
    // checkpoints.
    return took(&shared_->checkpoint, pthread_mutex_trylock(&shared_->checkpoint));
}

void StoreLock::unlockCheckpoint() {
    pthread_mutex_unlock(&shared_->checkpoint);
}

} // namespace zovdq
