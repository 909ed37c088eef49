// store.h: the embedded SQLite store's class, over its connection
// (connection.h): the requests, group commit through the request board
// (batch.cpp) and the room it keeps on the disk. Only the store's own files
// include it; the library knows the store through zovdq/store.h and
// openSqliteStore.
#pragma once

#include "zovdq/sqlite/board.h"
#include "zovdq/sqlite/connection.h"
#include "zovdq/sqlite/wake_files.h"
#include "zovdq/store_files.h"

#include <string>
#include <unordered_map>
#include <vector>

namespace zovdq::sqlite {

// With this much room left, sends look at the room only every kPlentySends:
// more than those sends (at most ZOVDQ_MAX_ENTRY_LIMIT each) and the log's
// bound can take.
constexpr long long kPlentyBytes = 1ll << 30;
constexpr int kPlentySends = 64;
// A full disk gets the room of empty pages back in steps of this much.
constexpr int kReclaimStepBytes = 1 << 20;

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

class SqliteStore final : public Store, private Connection {
  public:
    explicit SqliteStore(std::string path) : Connection(std::move(path)), wake_(path_ + "-wake") {}
    ~SqliteStore() override {
        checkpointer_.reset();
        if (lock_)
            lock_->wakeOnUnlock(nullptr);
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
    Status setUp();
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

    std::string secureDelete_; // the connection's secure_delete level as built
    int pageBytes_ = 4096;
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
    WakeFiles wake_;
    Reserve reserve_;
    bool forcedInBatch_ = false; // the batch under way has a forced queue's request
    bool lastForced_ = false;    // the last batch had one (the next begins forced)
    std::unordered_map<std::string, bool> emptied_; // the last receive found none
    int plentySends_ = 0;                           // sends left before the room is looked at again
};

} // namespace zovdq::sqlite
