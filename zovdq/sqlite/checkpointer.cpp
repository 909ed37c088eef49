// checkpointer.cpp: the checkpoint thread of a SQLite store.
#include "zovdq/sqlite/checkpointer.h"

#include <sqlite3.h>

#include <chrono>
#include <unistd.h>
#include <cstdlib>
#include <set>

namespace zovdq {
namespace {

using namespace std::chrono_literals;

// No commit of this process for this long: its load has stopped.
constexpr auto kIdle = 300ms;
// How long a checkpoint waits for the write lock or for readers before it
// gives up and leaves the work for the next one.
constexpr auto kLockWait = 2s;
// A log this long is finished under the write lock, so that the next writer
// starts it again.
constexpr long long kRestartBytes = 16ll << 20;
// A log whose commits are synced is finished as soon as it is checkpointed
// (kCheckpointBytes): a commit that writes past the end of the log's file
// makes its sync write the file's new extent to the file system's journal
// too (measured here: 4 KiB written and synced 130 us inside a file, 260 us
// past its end), so a forced load keeps to a short log whose blocks it
// writes over.
constexpr long long kSyncedRestartBytes = kCheckpointBytes;
// Past kCheckpointBytes, a pass is asked for each time the log grew this
// much more. Measured with 16 processes: asking at every commit copies a few
// frames per pass with two fsyncs each, and costs the writers some 15% of
// their rate; steps of 4 MiB copy so much per pass that its fsyncs stall
// the writers for over 100 ms now and then; 512 KiB has neither.
constexpr long long kStepBytes = 512ll << 10;
// Checkpoints beside the writers before one under the write lock.
constexpr int kPasses = 3;

// The checkpointers of this process, finished at exit.
std::mutex &registryMutex() {
    static auto *mu = new std::mutex;
    return *mu;
}
std::set<Checkpointer *> &registry() {
    static auto *all = new std::set<Checkpointer *>;
    return *all;
}

void finishAll() {
    std::lock_guard<std::mutex> lock(registryMutex());
    for (Checkpointer *c : registry())
        c->finishPending();
}

} // namespace

Checkpointer::Checkpointer(std::string path, StoreLock &lock, int frameBytes)
    : path_(std::move(path)), lock_(lock), owner_(getpid()),
      checkpointFrames_(static_cast<int>(kCheckpointBytes / frameBytes)),
      restartFrames_(static_cast<int>(kRestartBytes / frameBytes)),
      syncedRestartFrames_(static_cast<int>(kSyncedRestartBytes / frameBytes)),
      limitFrames_(static_cast<int>(kLogLimitBytes / frameBytes)),
      stepFrames_(static_cast<int>(kStepBytes / frameBytes)) {
    nextFrames_ = checkpointFrames_;
    static bool registered = (std::atexit(finishAll), true);
    (void)registered;
    std::lock_guard<std::mutex> guard(registryMutex());
    registry().insert(this);
}

Checkpointer::~Checkpointer() {
    {
        std::lock_guard<std::mutex> guard(registryMutex());
        registry().erase(this);
    }
    {
        std::lock_guard<std::mutex> guard(mu_);
        stop_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable())
        thread_.join();
    sqlite3_close_v2(db_);
}

void Checkpointer::committed(int frames, bool synced) {
    synced_.store(synced, std::memory_order_relaxed);
    std::lock_guard<std::mutex> guard(mu_);
    overLimit_ = frames >= limitFrames_;
    bool wasDirty = dirty_;
    // A log that started again is checkpointed again once it is long.
    if (frames < frames_)
        nextFrames_ = checkpointFrames_;
    frames_ = frames;
    ++commits_;
    dirty_ = true;
    // The thread is woken only for work it has not been asked for yet; it
    // notices the end of the load by itself. Past kCheckpointBytes, each
    // kStepBytes that the log grows asks once: every process sees the same
    // log, and a pass asked for at every commit would copy a few frames each
    // time, an fsync each, beside the writers.
    bool work = frames >= nextFrames_ && !pending_;
    if (work)
        nextFrames_ = frames + stepFrames_;
    pending_ = pending_ || work;
    if (!thread_.joinable())
        thread_ = std::thread([this] { run(); });
    else if (work || !wasDirty)
        wake_.notify_one();
}

void Checkpointer::checkpointNow() {
    checkpoint(Mode::Load);
    std::lock_guard<std::mutex> guard(mu_);
    pending_ = false;
}

void Checkpointer::finishPending() {
    // A child forked without exec has the parent's connection, not its thread.
    if (getpid() != owner_)
        return;
    bool pending;
    {
        std::lock_guard<std::mutex> guard(mu_);
        pending = pending_;
    }
    if (pending)
        checkpointNow();
}

void Checkpointer::run() {
    std::unique_lock<std::mutex> lock(mu_);
    while (!stop_) {
        if (pending_) {
            pending_ = false;
            lock.unlock();
            checkpoint(Mode::Load);
            lock.lock();
            continue;
        }
        if (!dirty_) {
            wake_.wait(lock, [this] { return stop_ || dirty_ || pending_; });
            continue;
        }
        unsigned long seen = commits_;
        if (wake_.wait_for(lock, kIdle,
                           [this, seen] { return stop_ || pending_ || commits_ != seen; }))
            continue;
        dirty_ = false;
        lock.unlock();
        checkpoint(Mode::Idle);
        lock.lock();
    }
}

bool Checkpointer::connect() {
    if (db_)
        return true;
    if (sqlite3_open_v2(path_.c_str(), &db_,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_NOFOLLOW,
                        nullptr) != SQLITE_OK) {
        sqlite3_close_v2(db_);
        db_ = nullptr;
        return false;
    }
    // Readers are short; a truncation waits for them this long.
    sqlite3_busy_timeout(db_, 200);
    // A connection opens the log when it first reads the database; before
    // that it has nothing to checkpoint.
    if (sqlite3_exec(db_, "SELECT 1 FROM sqlite_master LIMIT 1", nullptr, nullptr, nullptr) !=
        SQLITE_OK) {
        sqlite3_close_v2(db_);
        db_ = nullptr;
        return false;
    }
    return true;
}

void Checkpointer::checkpoint(Mode mode) {
    std::lock_guard<std::mutex> one(work_);
    if (!connect() || !lock_.tryLockCheckpoint())
        return;
    int rc = SQLITE_OK, log = 0, copied = 0;
    const int restartFrames =
        synced_.load(std::memory_order_relaxed) ? syncedRestartFrames_ : restartFrames_;
    // Each pass copies what the writers added during the one before, less
    // each time while the copy is faster than the writers.
    for (int pass = 0; pass < kPasses; ++pass) {
        rc = sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, &log, &copied);
        if (rc != SQLITE_OK || log == copied || log < restartFrames)
            break;
    }
    bool caughtUp = rc == SQLITE_OK && log == copied;
    // Under steady load the log starts again only when a writer begins
    // while every frame is copied, and the writers add frames while the copy
    // runs: even a pass that caught up is overtaken before the next writer
    // begins, and the log would grow until a request cuts it at
    // kLogLimitBytes (an fsync and a wait for the readers inside a request).
    // So once it is long (kRestartBytes), the copy is finished with the
    // writers held back, and the next writer starts the log again. When idle
    // and caught up, truncating needs no copy and no fsync.
    bool finish = (mode == Mode::Idle && caughtUp) || (mode == Mode::Load && log >= restartFrames);
    if (rc == SQLITE_OK && finish) {
        WriteLocked write(lock_);
        int how = mode == Mode::Load ? SQLITE_CHECKPOINT_PASSIVE : SQLITE_CHECKPOINT_TRUNCATE;
        if (write.take(StoreLock::Clock::now() + kLockWait, false))
            sqlite3_wal_checkpoint_v2(db_, nullptr, how, nullptr, nullptr);
    }
    lock_.unlockCheckpoint();
}

} // namespace zovdq
