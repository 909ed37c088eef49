// connection.cpp: the embedded store's transactions: beginning them within
// the request's limit, at the synchronous level of their queue, committing
// and rolling them back, and the errors of the connection.
#include "zovdq/sqlite/connection.h"

#include <algorithm>
#include <iterator>
#include <thread>

namespace zovdq::sqlite {

Status Connection::error(const char *what) const {
    int code = db_ ? sqlite3_errcode(db_) : SQLITE_CANTOPEN;
    std::string text = std::string("Store ") + path_ + ": " + what + ": " +
                       (db_ ? sqlite3_errmsg(db_) : "cannot open") + ".";
    if (code == SQLITE_BUSY)
        return busy();
    if (code == SQLITE_LOCKED)
        return status(ZOVDQ_RC_STORE_BUSY, text);
    if (code == SQLITE_NOMEM)
        return status(ZOVDQ_RC_NO_MEMORY, text);
    // The log's index (-shm) grows with the log: on a full disk it cannot,
    // which SQLite reports as an I/O error of its own.
    if (code == SQLITE_FULL || (db_ && sqlite3_extended_errcode(db_) == SQLITE_IOERR_SHMSIZE))
        return status(ZOVDQ_RC_STORE_FULL, text);
    return status(ZOVDQ_RC_STORE_ERROR, text);
}

int Connection::onBusy(void *self, int tries) {
    // SQLite's locks cannot be waited for: look again in steps, short at
    // first, as SQLite's own busy timeout does.
    static constexpr int kStepsMs[] = {1, 2, 5, 10, 15, 20, 25, 25, 25, 50};
    const Limit &limit = static_cast<Connection *>(self)->limit_;
    Clock::time_point now = Clock::now();
    if (!limit.forever && now >= limit.deadline)
        return 0;
    constexpr int kLast = std::size(kStepsMs) - 1;
    Clock::time_point until = now + std::chrono::milliseconds(kStepsMs[std::min(tries, kLast)]);
    std::this_thread::sleep_until(limit.forever ? until : std::min(until, limit.deadline));
    return 1;
}

Status Connection::exec(Stmt which) {
    Use use(stmts_[which]);
    int rc = sqlite3_step(*use);
    if (rc != SQLITE_DONE && rc != SQLITE_ROW)
        return error(kSql[which]);
    return {};
}

Status Connection::busy() const {
    return status(ZOVDQ_RC_STORE_BUSY, "Store " + path_ +
                                           " stayed locked by another process past the "
                                           "request's limit (its wait time, else " +
                                           std::to_string(kBusyLimitSeconds) + " seconds).");
}

Status Connection::begin(WriteLocked *write, const Limit &limit, bool force) {
    if (!write)
        return exec(kBegin);
    if (!write->take(limit.deadline, limit.forever))
        return busy();
    return beginWrite(force);
}

Status Connection::beginWrite(bool force) {
    if (checkpointer_->overLimit()) {
        // No checkpoint kept the log under its bound: cut it now, before
        // writing more (the one fsync on a request's way, and a rare one).
        sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
        checkpointer_->clearLimit();
    }
    if (force != full_) {
        // A pragma acts when it is compiled, so it cannot be a cached statement.
        if (sqlite3_exec(db_, force ? "PRAGMA synchronous=FULL" : "PRAGMA synchronous=NORMAL",
                         nullptr, nullptr, nullptr) != SQLITE_OK)
            return error("setting the force level");
        full_ = force;
    }
    return exec(kBeginImmediate);
}

void Connection::rollback() noexcept {
    if (!sqlite3_get_autocommit(db_)) {
        sqlite3_step(stmts_[kRollback]);
        sqlite3_reset(stmts_[kRollback]);
    }
}

Status Connection::commit() {
    Status st = exec(kCommit);
    if (!st.ok())
        rollback();
    return st;
}

int Connection::onCommit(void *self, sqlite3 *, const char *, int frames) {
    auto *connection = static_cast<Connection *>(self);
    connection->checkpointer_->committed(frames, connection->full_);
    return SQLITE_OK;
}

Status Connection::find(const QueueName &queue, QueueAttrs &attrs, sqlite3_int64 &id) {
    Use use(stmts_[kFindQueue]);
    bindText(*use, 1, queue.library);
    bindText(*use, 2, queue.name);
    int rc = sqlite3_step(*use);
    if (rc == SQLITE_DONE)
        return status(ZOVDQ_RC_QUEUE_NOT_FOUND, "Data queue " + queue.text() + " not found.");
    if (rc != SQLITE_ROW)
        return error("reading the data queue");
    id = sqlite3_column_int64(*use, 0);
    readAttrs(*use, 1, attrs);
    return {};
}

Status Connection::beginOn(WriteLocked *write, const Limit &limit, const QueueName &queue,
                           const std::string &profile, Right right, Kind kind, QueueAttrs &attrs,
                           sqlite3_int64 &id) {
    std::string name = queue.text();
    auto known = forced_.find(name);
    bool force = known != forced_.end() && known->second;
    for (int attempt = 0;; ++attempt) {
        if (Status st = begin(write, limit, force); !st.ok())
            return st;
        Status st = find(queue, attrs, id);
        if (st.ok())
            st = checkAccess(queue, attrs, profile, right, kind);
        if (!st.ok()) {
            rollback();
            return st;
        }
        forced_[name] = attrs.force;
        // The level cannot change inside a transaction: begin again at FULL.
        if (write && attrs.force && !full_ && attempt == 0) {
            rollback();
            force = true;
            continue;
        }
        return {};
    }
}

} // namespace zovdq::sqlite
