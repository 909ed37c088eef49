// store.h: the parts of the embedded SQLite store that its files
// share: the schema and statements, small statement helpers, and the store's
// class. Only the store's own files include it; the library knows the store
// through store.h and openSqliteStore.
#pragma once

#include "zovdq/store.h"

#include "zovdq/sqlite/checkpointer.h"
#include "zovdq/sqlite/board.h"
#include "zovdq/store_files.h"
#include "zovdq/sqlite/lock_file.h"
#include "zovdq/sqlite/wake_files.h"
#include "zovdq/zovdq.h"

#include <sqlite3.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace zovdq::sqlite {

using Clock = std::chrono::steady_clock;

constexpr int kBusyLimitSeconds = ZOVDQ_BUSY_LIMIT;
// 2: entries keep the time they were sent (sent_at, milliseconds since 1970
// UTC); a store of version 1 gains the column, NULL for its older entries.
// 3: the table batches records the last batch of the request board that
// committed (board.h).
constexpr int kSchemaVersion = 3;
// With this much room left, sends look at the room only every kPlentySends:
// more than those sends (at most ZOVDQ_MAX_ENTRY_LIMIT each) and the log's
// bound can take.
constexpr long long kPlentyBytes = 1ll << 30;
constexpr int kPlentySends = 64;
// A full disk gets the room of empty pages back in steps of this much.
constexpr int kReclaimStepBytes = 1 << 20;

// The tables and index of a new store.
extern const char *const kSchema;
// The table of board batches, which version 3 adds.
extern const char *const kBatchesSchema;

enum Stmt {
    kBegin,
    kBeginImmediate,
    kCommit,
    kRollback,
    kFindQueue,
    kInsertQueue,
    kDeleteQueue,
    kDeleteEntries,
    kInsertEntry,
    kFirstFifo,
    kFirstLifo,
#define ZOVDQ_KEY_STMT(name, number, test) kKey##name,
    // The first entry whose key meets the search order, one per order.
    ZOVDQ_SEARCH_ORDERS(ZOVDQ_KEY_STMT)
#undef ZOVDQ_KEY_STMT
        kDeleteEntry,
    kListQueues,
    kLastBatch,
    kSetBatch,
    kPutBack,
    kStmtCount
};

// The statement of the first entry by key for an order.
static_assert(kKeyGE - kKeyEQ + 1 == kOrderCount, "one statement per search order");
constexpr Stmt keyStatement(Order order) {
    return static_cast<Stmt>(kKeyEQ + static_cast<int>(order));
}
static_assert(keyStatement(Order::EQ) == kKeyEQ && keyStatement(Order::NE) == kKeyNE &&
              keyStatement(Order::LT) == kKeyLT && keyStatement(Order::LE) == kKeyLE &&
              keyStatement(Order::GT) == kKeyGT && keyStatement(Order::GE) == kKeyGE);

// The text of each statement, prepared once when the store opens.
extern const char *const kSql[kStmtCount];

// Resets a statement when the step that used it is done.
class Use {
  public:
    explicit Use(sqlite3_stmt *stmt) : stmt_(stmt) {}
    ~Use() {
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
    }
    Use(const Use &) = delete;
    Use &operator=(const Use &) = delete;
    sqlite3_stmt *operator*() const { return stmt_; }

  private:
    sqlite3_stmt *stmt_;
};

void bindText(sqlite3_stmt *stmt, int index, std::string_view text);
// A zero-length blob, not NULL, for an empty entry.
void bindBlob(sqlite3_stmt *stmt, int index, std::string_view bytes);
std::string columnBytes(sqlite3_stmt *stmt, int column);
// The attributes in the columns from `first` on: max_length, sequence,
// key_length, force, authority, sender_id, description, owner.
void readAttrs(sqlite3_stmt *stmt, int first, QueueAttrs &attrs);
// Milliseconds since 1970 UTC.
int64_t nowMs();

// A send or a receive done in a batch of the request board: this process's
// own, or one another process posted. Its request and, once done, its answer.
struct Job {
    bool send = false;
    QueueName queue;
    std::string profile;
    NewEntry entry; // a send's
    Take take;      // a receive's
    Status st;
    Taken out;         // a receive's entry
    bool redo = false; // not done in the batch: the request takes the write lock itself
    BoardSlot *slot = nullptr;
    SenderInfo sender{}; // a posted send's sender information, which entry points to
};

class SqliteStore final : public Store {
  public:
    explicit SqliteStore(std::string path) : path_(std::move(path)), wake_(path_ + "-wake") {}
    ~SqliteStore() override {
        checkpointer_.reset();
        if (lock_)
            lock_->wakeOnUnlock(nullptr);
        for (sqlite3_stmt *stmt : stmts_)
            sqlite3_finalize(stmt);
        sqlite3_close_v2(db_);
    }

    Status open();

    Status create(const QueueName &queue, const QueueAttrs &attrs) override;
    Status clear(const QueueName &queue, const std::string &profile) override;
    Status remove(const QueueName &queue, const std::string &profile) override;
    Status check(const QueueName &queue, const std::string &profile, Right right, Kind kind,
                 QueueAttrs &out) override;
    Status send(const QueueName &queue, const std::string &profile, const NewEntry &entry) override;
    Status receive(const QueueName &queue, const std::string &profile, const Take &spec,
                   const std::function<Status(Taken &)> &accept, Taken &out) override;
    std::unique_ptr<EntryWatch> watch(const QueueName &queue, const Take &spec,
                                      Status &st) override;
    Status list(const std::string &profile, std::vector<QueueListing> &out) override;
    Status browse(const QueueName &queue, const std::string &profile, const Browse &spec,
                  std::vector<Taken> &out) override;

  private:
    // Rolls back, on every way out of a request (an exception included), the
    // transaction it did not commit: one left open would hold the write lock
    // from every other process. After a commit there is nothing to roll back.
    struct Ending {
        SqliteStore &store;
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
    // SQLite's busy handler: waits in short steps up to the request's limit.
    static int onBusy(void *self, int tries);
    Status error(const char *what) const;
    Status busy() const;
    Status exec(Stmt which);
    // A transaction: a write one takes the write lock first, within limit.
    Status begin(WriteLocked *write, const Limit &limit, bool force);
    // A write transaction, the write lock held.
    Status beginWrite(bool force);
    void rollback() noexcept;
    Status commit();
    Status setUp();
    // Looks the queue up inside a transaction: rc QUEUE_NOT_FOUND when absent.
    Status find(const QueueName &queue, QueueAttrs &attrs, sqlite3_int64 &id);
    // A transaction on an existing queue that grants the right, with the
    // synchronous level that the queue's force asks for (write) or none.
    Status beginOn(WriteLocked *write, const Limit &limit, const QueueName &queue,
                   const std::string &profile, Right right, Kind kind, QueueAttrs &attrs,
                   sqlite3_int64 &id);
    Stmt entryStatement(const Take &spec, const QueueAttrs &attrs) const;
    // The next entry that spec selects: rc NO_ENTRY when there is none.
    Status selectEntry(const QueueName &queue, const Take &spec, const QueueAttrs &attrs,
                       sqlite3_int64 id, Taken *out, sqlite3_int64 &entryId);
    Status sendOnce(const QueueName &queue, const std::string &profile, const NewEntry &entry);
    // Stores the entry on the queue (id), inside a write transaction.
    Status storeEntry(const QueueName &queue, const QueueAttrs &attrs, sqlite3_int64 id,
                      const NewEntry &entry);
    // Takes the entry that spec selects, inside a write transaction.
    Status takeEntry(const QueueName &queue, const Take &spec, const QueueAttrs &attrs,
                     sqlite3_int64 id, const std::function<Status(Taken &)> &accept, Taken &out);

    // Group commit (batch.cpp). Does the job in a batch: at once when
    // the write lock is free, else posted on the board for the lock's holder,
    // waiting within limit. False when it was not done (job.redo): the
    // request then goes the ordinary way.
    bool throughBoard(Job &job, const Limit &limit);
    // Whether the job may go on the board at all.
    bool boardable(const Job &job) const;
    // With the write lock held: one transaction for own (if any), for what is
    // posted, and for what a dead holder left taken.
    void runBatch(Job *own);
    // Does what is posted meanwhile, then lets the write lock (taken at
    // since) go and wakes the posters the batches answered.
    void unlockAndRing(Clock::time_point since);
    void ring();
    bool anyPosted() const;
    void doJob(Job &job);
    // Does own and the posted jobs in the open transaction, their answers
    // into their slots, and records the batch: false when the store failed.
    bool doBatch(Job *own, uint64_t batch);
    // Seals every posted job's slot: false when a poster abandoned one.
    bool sealAll();
    // Settles what a dead holder left taken; the receives given up whose
    // entries its commit took come back in `back`.
    void settleLeftTaken(const std::vector<BoardSlot *> &left, std::vector<Job> &back);
    // Puts the entries of the receives given up back where they were, in
    // the open transaction, records a new batch and commits; frees their
    // slots. False when the store failed (the slots stay given up).
    bool putBack(const std::vector<Job> &back);
    // A send whose holder had sealed it but did not commit by its limit.
    Status inDoubt() const;
    // Whether a send may store: the reserve in place and room for the log.
    Status roomToSend();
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
    // Runs a request that empties the store (drain) or fills it. On a full
    // disk a drain lets the reserve go; either then gets back what it can
    // (reclaim) and runs once more, a drain without overwriting what it
    // deletes (see overwriteDeleted). A drain that ran so, or that succeeds
    // while the reserve is gone, gets the room it freed back, so that the
    // reserve, and sends, return.
    template <typename F> Status withRoom(bool drain, F &&request) {
        Status st = request();
        bool full = st.rc == ZOVDQ_RC_STORE_FULL;
        if (full) {
            if (drain)
                reserve_.release();
            reclaim();
            struct Overwriting {
                SqliteStore *store;
                ~Overwriting() {
                    if (store)
                        store->overwriteDeleted(true);
                }
            } asBuilt{drain ? this : nullptr};
            if (drain)
                overwriteDeleted(false);
            st = request();
        }
        if (drain && st.ok() && (full || !reserve_.ready())) {
            reclaim();
            reserve_.ready();
        }
        return st;
    }
    // Checkpoints the log away and frees the database's empty pages, which
    // gives their room back to the disk, within the request's limit. On a
    // full disk only.
    void reclaim();
    // The database's empty pages.
    long long freePages();
    // SQLite may be built to overwrite deleted content (secure_delete),
    // which writes every page of a deleted entry into the log again: a
    // clear of a large queue needs more room than the reserve. With false,
    // only the pages a delete changes anyway are overwritten (FAST) until
    // true sets the store's own level again; reclaim then drops the pages
    // left as they were from the file.
    void overwriteDeleted(bool asBuilt);
    static int onCommit(void *self, sqlite3 *, const char *, int frames);

    std::string path_;
    sqlite3 *db_ = nullptr;
    Limit limit_ = Limit::busy(); // of the request under way
    std::string secureDelete_;    // the connection's secure_delete level as built
    int pageBytes_ = 4096;
    sqlite3_stmt *stmts_[kStmtCount] = {};
    std::unique_ptr<StoreLock> lock_;
    std::unique_ptr<Board> board_;
    // A batch's queues, looked up once each.
    struct BatchQueue {
        std::string name;
        Status st;
        QueueAttrs attrs;
        sqlite3_int64 id = 0;
    };
    std::vector<BatchQueue> batchQueues_;
    std::vector<Job> posted_;          // a batch's posted jobs, kept for their memory
    std::vector<BoardSlot *> ringing_; // answered slots whose posters are woken after the lock
    std::unique_ptr<Checkpointer> checkpointer_;
    WakeFiles wake_;
    Reserve reserve_;
    bool full_ = false;          // synchronous=FULL now
    bool forcedInBatch_ = false; // the batch under way has a forced queue's request
    bool lastForced_ = false;    // the last batch had one (the next begins forced)
    std::unordered_map<std::string, bool> forced_;  // last force seen per queue
    std::unordered_map<std::string, bool> emptied_; // the last receive found none
    int plentySends_ = 0;                           // sends left before the room is looked at again
};

} // namespace zovdq::sqlite
