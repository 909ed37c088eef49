// checkpointer.h: the checkpoints of a SQLite store, off the request path.
//
// SQLite's automatic checkpoint runs inside the commit that crosses its
// threshold, fsync included, and under steady load from several processes it
// never completes, so the log grows without bound. Here the store turns it
// off and reports every commit's log size; a thread of this process, with a
// connection of its own, copies the log into the database (PASSIVE, beside
// the writers) once it holds kCheckpointBytes and again each step it grows,
// and once the log is long it finishes under the store's write lock, so that
// the next writer starts the log again from its beginning. When this
// process's requests stop for a moment the log is truncated to nothing. One
// process checkpoints at a time (the lock file's checkpoint lock).
#pragma once

#include "zovdq/sqlite/lock_file.h"
#include "zovdq/zovdq.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <sys/types.h>
#include <thread>

struct sqlite3;

namespace zovdq {

// The log's length (bytes) at which a checkpoint starts.
constexpr long long kCheckpointBytes = 4ll << 20;
// A log this long is checkpointed by the next write itself, before it
// writes, in case no checkpoint thread could keep it shorter; so it stays
// under ZOVDQ_WAL_LIMIT.
constexpr long long kLogLimitBytes = 40ll << 20;
static_assert(kLogLimitBytes < ZOVDQ_WAL_LIMIT, "room for the writes in flight");

class Checkpointer {
  public:
    // frameBytes: the size of one frame of the log (a page and its header).
    Checkpointer(std::string path, StoreLock &lock, int frameBytes);
    ~Checkpointer();
    Checkpointer(const Checkpointer &) = delete;
    Checkpointer &operator=(const Checkpointer &) = delete;

    // After a commit of this process: the frames now in the log, and whether
    // the commit was synced (a forced queue's). Cheap; wakes the thread only
    // when there is work.
    void committed(int frames, bool synced);
    // Whether the log reached kLogLimitBytes; the next write then truncates
    // it under the write lock before it writes, and says so (clearLimit).
    bool overLimit() const { return overLimit_; }
    void clearLimit() { overLimit_ = false; }
    // Runs a checkpoint now, in this thread.
    void checkpointNow();
    // At exit: the checkpoint that a commit asked for and that has not run.
    void finishPending();

  private:
    void run();
    bool connect();
    enum class Mode { Load, Idle };
    // Copies the log into the database: beside the writers, then under the
    // write lock when it could not catch up (Load) or to truncate it when it
    // did (Idle).
    void checkpoint(Mode mode);

    const std::string path_;
    StoreLock &lock_;
    const pid_t owner_; // the process that made it
    sqlite3 *db_ = nullptr;

    std::mutex mu_;
    std::condition_variable wake_;
    std::mutex work_; // one checkpoint of this store at a time in this process
    int frames_ = 0;
    int nextFrames_; // the log's length that asks for the next checkpoint
    unsigned long commits_ = 0;
    bool dirty_ = false; // commits since the log was last truncated
    bool pending_ = false;
    bool stop_ = false;
    std::atomic<bool> overLimit_{false};
    std::atomic<bool> synced_{false}; // the last commit of this process was synced
    const int checkpointFrames_, restartFrames_, syncedRestartFrames_, limitFrames_, stepFrames_;
    std::thread thread_;
};

} // namespace zovdq
