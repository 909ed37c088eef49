// lock_file.h: the lock file beside a SQLite store, <store>-lock: the fair
// write lock that every write transaction takes first, and the lock that
// lets one checkpoint run at a time.
//
// Why not SQLite's own busy handler: it sleeps and retries, so a process that
// waits loses to one that retries at once, and under load some processes
// starve. Here the locks are process-shared robust mutexes in the mapped lock
// file: a waiter blocks in the kernel (futex) until the holder lets go, with
// a deadline, and when a holder dies the kernel releases its locks. The write
// lock is two of them, a turnstile in front of the gate: a waiter holds the
// turnstile while it waits for the gate, so a holder that lets go of the
// gate and comes back at once must queue behind the turnstile like every
// other process instead of taking the gate again before the woken waiter
// runs.
//
// The file is the user's, yet any of the user's processes may have written
// anything into it: a mutex that is not of the kind made here, or that says
// it is held by a thread that no longer lives (or by none, yet taken), can
// never be taken. Whoever finds one (on opening, or waiting for it, at
// least once a second) makes it anew, one process at a time (under a
// flock of the file), reports that on standard error once per process and
// store, and wakes whoever waits on it. The processes of one store are
// taken to share a pid namespace.
#pragma once

#include "zovdq/status.h"

#include <chrono>
#include <memory>
#include <string>

namespace zovdq {

struct LockShared;
class Board;

class StoreLock {
  public:
    using Clock = std::chrono::steady_clock;

    // Opens, or makes, the lock file at path (not following a symbolic link).
    static std::unique_ptr<StoreLock> open(const std::string &path, Status &st);
    ~StoreLock();
    StoreLock(const StoreLock &) = delete;
    StoreLock &operator=(const StoreLock &) = delete;

    // Takes the write lock, waiting at most until the deadline (never, when
    // forever): false when it passed.
    bool lockWrite(Clock::time_point deadline, bool forever);
    // Takes the write lock if it is free and nobody waits for it.
    bool tryLockWrite();
    // Lets the write lock go, then wakes a poster of the board, if any
    // still waits, to take the lock after it.
    void unlockWrite();
    void wakeOnUnlock(Board *board) { board_ = board; }
    // Takes the checkpoint lock if it is free.
    bool tryLockCheckpoint();
    void unlockCheckpoint();

  private:
    StoreLock(LockShared *shared, std::string path) : shared_(shared), path_(std::move(path)) {}
    // Waits for the mutex until the deadline, making it anew when it
    // cannot be taken as it stands.
    bool lockUntil(void *mutex, Clock::time_point deadline, bool forever);
    bool tryLock(void *mutex);
    // Makes the mutex anew if it cannot be taken as it stands: whether it did.
    bool repair(void *mutex, const char *which);
    LockShared *shared_;
    std::string path_;
    Board *board_ = nullptr;
    bool reported_ = false;
};

// Holds the write lock for a scope, once taken.
class WriteLocked {
  public:
    explicit WriteLocked(StoreLock &lock) : lock_(lock) {}
    ~WriteLocked() {
        if (held_)
            lock_.unlockWrite();
    }
    WriteLocked(const WriteLocked &) = delete;
    WriteLocked &operator=(const WriteLocked &) = delete;
    bool take(StoreLock::Clock::time_point deadline, bool forever) {
        held_ = held_ || lock_.lockWrite(deadline, forever);
        return held_;
    }
    void release() {
        if (held_)
            lock_.unlockWrite();
        held_ = false;
    }

  private:
    StoreLock &lock_;
    bool held_ = false;
};

} // namespace zovdq
