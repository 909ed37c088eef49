// connection.h: the statement and transaction core of the embedded store:
// its connection, the statements prepared on it, and the transactions of
// requests, each within the request's limit, the write ones behind the
// store's fair write lock (lock_file.h) at the synchronous level that their
// queue's force asks for.
#pragma once

#include "zovdq/sqlite/checkpointer.h"
#include "zovdq/sqlite/lock_file.h"
#include "zovdq/sqlite/statements.h"
#include "zovdq/zovdq.h"

#include <chrono>
#include <memory>
#include <string>
#include <unordered_map>

namespace zovdq::sqlite {

using Clock = std::chrono::steady_clock;

constexpr int kBusyLimitSeconds = ZOVDQ_BUSY_LIMIT;

class Connection {
  public:
    explicit Connection(std::string path) : path_(std::move(path)) {}
    ~Connection() {
        for (sqlite3_stmt *stmt : stmts_)
            sqlite3_finalize(stmt);
        sqlite3_close_v2(db_);
    }
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

  protected:
    // Rolls back, on every way out of a request (an exception included), the
    // transaction it did not commit: one left open would hold the write lock
    // from every other process. After a commit there is nothing to roll back.
    struct Ending {
        Connection &store;
        ~Ending() { store.rollback(); }
    };
    // How long a request may wait for other clients of the store: for the
    // write lock, and for SQLite's own locks (the busy handler), which a
    // process outside the library may hold (sqlite3 on the store).
    struct Limit {
        Clock::time_point deadline;
        bool forever = false;
        static Limit busy() { return {Clock::now() + std::chrono::seconds(kBusyLimitSeconds)}; }
        static Limit of(const Take &spec) {
            return spec.deadline == Clock::time_point{} ? busy()
                                                        : Limit{spec.deadline, spec.forever};
        }
    };

    // Starts a request: its limit holds for all it waits for.
    void within(const Limit &limit) { limit_ = limit; }
    // SQLite's busy handler (self: the Connection): waits in short steps up
    // to the request's limit.
    static int onBusy(void *self, int tries);
    // SQLite's commit hook (self: the Connection): tells the checkpointer.
    static int onCommit(void *self, sqlite3 *, const char *, int frames);
    Status error(const char *what) const;
    Status busy() const;
    Status exec(Stmt which);
    // A transaction: a write one takes the write lock first, within limit.
    Status begin(WriteLocked *write, const Limit &limit, bool force);
    // A write transaction, the write lock held.
    Status beginWrite(bool force);
    void rollback() noexcept;
    Status commit();
    // Looks the queue up inside a transaction: rc QUEUE_NOT_FOUND when absent.
    Status find(const QueueName &queue, QueueAttrs &attrs, sqlite3_int64 &id);
    // A transaction on an existing queue that grants the right, with the
    // synchronous level that the queue's force asks for (write) or none.
    Status beginOn(WriteLocked *write, const Limit &limit, const QueueName &queue,
                   const std::string &profile, Right right, Kind kind, QueueAttrs &attrs,
                   sqlite3_int64 &id);
    // One transaction on an existing queue that grants the right: a write
    // one, within limit, or a read one when limit is null. body(attrs, id)
    // does the work; a write commits when it succeeds.
    template <typename F>
    Status onQueue(const Limit *limit, const QueueName &queue, const std::string &profile,
                   Right right, Kind kind, F &&body) {
        WriteLocked write(*lock_);
        Ending end{*this}; // rolls back before the write lock is let go
        QueueAttrs attrs;
        sqlite3_int64 id = 0;
        Status st = beginOn(limit ? &write : nullptr, limit ? *limit : Limit{}, queue, profile,
                            right, kind, attrs, id);
        if (st.ok())
            st = body(static_cast<const QueueAttrs &>(attrs), id);
        if (st.ok() && limit)
            st = commit();
        return st;
    }

    std::string path_;
    sqlite3 *db_ = nullptr;
    Limit limit_ = Limit::busy(); // of the request under way
    sqlite3_stmt *stmts_[kStmtCount] = {};
    std::unique_ptr<StoreLock> lock_;
    std::unique_ptr<Checkpointer> checkpointer_;
    bool full_ = false;                            // synchronous=FULL now
    std::unordered_map<std::string, bool> forced_; // last force seen per queue
};

} // namespace zovdq::sqlite
