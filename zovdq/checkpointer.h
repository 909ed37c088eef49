// checkpointer.h: the checkpoints of a SQLite store, off the request path.
//
// SQLite's automatic checkpoint runs inside the commit that crosses its
// threshold, fsync included, and under steady load from several processes it
// never completes, so the log grows without bound. Here the store turns it
// off and reports every commit's log size; a thread of this process, with a
// connection of its own, copies the log into the database (PASSIVE, beside
// the writers) once it holds kCheckpointFrames, and when that could not catch
// up with the writers it finishes under the store's write lock, so that the
// next writer starts the log again from its beginning. When this process's
// requests stop for a moment the log is truncated to nothing. One process
// checkpoints at a time (the lock file's checkpoint lock).
#pragma once

#include "zovdq/store_lock.h"

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

struct sqlite3;

namespace zovdq {

// Frames (pages of 4 KiB, the default) in the log before a checkpoint starts.
constexpr int kCheckpointFrames = 1024;
// A log this long is checkpointed by the request that finds it so, in case
// no checkpoint thread could keep it shorter (ZOVDQ_WAL_LIMIT is the bound).
constexpr int kLogLimitFrames = 12288;

class Checkpointer {
  public:
    Checkpointer(std::string path, StoreLock &lock);
    ~Checkpointer();
    Checkpointer(const Checkpointer &) = delete;
    Checkpointer &operator=(const Checkpointer &) = delete;

    // After a commit of this process: the frames now in the log. Cheap; wakes
    // the thread only when there is work.
    void committed(int frames);
    // Whether the log reached kLogLimitFrames; then the request checkpoints
    // itself, after its commit, with checkpointNow.
    bool overLimit() const { return overLimit_; }
    void checkpointNow();
    // At exit: the checkpoint that a commit asked for and that has not run.
    void finishPending();

  private:
    void run();
    bool connect();
    // Copies the log into the database; under the write lock when it could
    // not catch up, or (idle) to truncate it.
    void checkpoint(bool idle);

    const std::string path_;
    StoreLock &lock_;
    sqlite3 *db_ = nullptr;

    std::mutex mu_;
    std::condition_variable wake_;
    std::mutex work_; // one checkpoint of this store at a time in this process
    int frames_ = 0;
    unsigned long commits_ = 0;
    bool dirty_ = false; // commits since the log was last truncated
    bool pending_ = false;
    bool stop_ = false;
    bool overLimit_ = false;
    std::thread thread_;
};

} // namespace zovdq
