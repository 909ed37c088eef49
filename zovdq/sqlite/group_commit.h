// group_commit.h: group commit for the embedded store (batch.cpp): sends
// and plain receives go through the request board (board.h), and the
// process that holds the write lock does its own request and every posted
// one in one transaction.
#pragma once

#include "zovdq/sqlite/board.h"
#include "zovdq/sqlite/disk_room.h"
#include "zovdq/sqlite/wake_files.h"

#include <functional>
#include <string>
#include <vector>

namespace zovdq::sqlite {

// A send or a receive done in a batch of the request board: this process's
// own, or one another process posted. Its request and, once done, its answer.
struct Job {
    bool send = false;
    QueueName queue;
    std::string profile;
    NewEntry entry; // a send's
    Take take;      // a receive's
    Status st;
    Taken out;          // a receive's entry
    bool redo = false;  // not done in the batch: the request takes the write lock itself
    bool waits = false; // a waiting receive's (board.h)
    bool idle = false;  // a waiting receive that found nothing in the batch: not answered
    bool last = false;  // a waiting receive's: it took the last entry that its search finds
    WalMark after;      // with last, the log right after the commit that answered it
    BoardSlot *slot = nullptr;
    SenderInfo sender{}; // a posted send's sender information, which entry points to
};

// How often a poster looks whether the holder that took its request is gone
// (the lock free again), and so whether to settle it itself.
inline constexpr auto kLookAgain = std::chrono::milliseconds(100);

// How many due posters each holder, and each poster woken with its answer,
// wakes: a batch of n answers is woken in about log2(n) steps, none of them
// the holder's but the first.
inline constexpr int kWakesEach = 2;

// How a waiting receive's wait on the board ended.
enum class BoardWait { Changed, Stopped, TimedOut, Answered };

class GroupCommit : protected DiskRoom {
  protected:
    explicit GroupCommit(std::string path) : DiskRoom(std::move(path)), wake_(path_ + "-wake") {}
    ~GroupCommit() = default;

    // The store's own steps, which a batch does for each job inside its
    // transaction (SqliteStore's). The next entry that spec selects: rc
    // NO_ENTRY when there is none.
    virtual Status selectEntry(const QueueName &queue, const Take &spec, const QueueAttrs &attrs,
                               sqlite3_int64 id, Taken *out, sqlite3_int64 &entryId) = 0;
    // Stores the entry on the queue (id), inside a write transaction.
    virtual Status storeEntry(const QueueName &queue, const QueueAttrs &attrs, sqlite3_int64 id,
                              const NewEntry &entry) = 0;
    // Takes the entry that spec selects, inside a write transaction.
    virtual Status takeEntry(const QueueName &queue, const Take &spec, const QueueAttrs &attrs,
                             sqlite3_int64 id, const std::function<Status(Taken &)> &accept,
                             Taken &out) = 0;

    // Does the job in a batch: at once when the write lock is free, else
    // posted on the board for the lock's holder, waiting within limit. False
    // when it was not done (job.redo): the request then goes the ordinary way.
    bool throughBoard(Job &job, const Limit &limit);
    // A poster's answered slot: wakes its share of the batch's other posters
    // and reads the answer into job; false when the answer was damaged (the
    // slot made anew, job.st says so, naming the request and what may have
    // happened).
    bool takeAnswer(BoardSlot &slot, Job &job, const char *request, const char *consequence);
    // Does the job in a batch if the write lock is free now: false when it
    // is not (job.redo when it was not done).
    bool atOnce(Job &job);
    // Whether the job may go on the board at all.
    bool boardable(const Job &job) const;
    // A waiting receive (job, which found its queue empty after files were
    // watched): posted on the board while it waits on files, until deadline
    // (never, when forever) or the stop. Answered: a holder took the entry
    // for it, in job (job.st, job.out); else the receive looks itself after
    // a change, as without the board. It runs without the conversation's
    // lock, so it uses the board alone, none of the store's own state.
    BoardWait waitPosted(Job &job, FileWatch &files, Clock::time_point deadline, bool forever,
                         const StopSignal &stop);
    // With the write lock held: one transaction for own (if any), for what is
    // posted, and for what a dead holder left taken.
    void runBatch(Job *own);
    // Does what is posted meanwhile, then lets the write lock (taken at
    // since) go and wakes the posters the batches answered.
    void unlockAndRing(Clock::time_point since);
    // Wakes the posters the batches answered (`wakes` of them itself, the
    // rest waking each other).
    void ring(int wakes);
    // How many posters the holder wakes itself.
    int holderWakes() const;
    // Waits until count requests were posted since the last batch looked
    // (true), or until passes (false).
    bool awaitPosts(std::size_t count, Clock::time_point until);
    bool anyPosted() const;
    void doJob(Job &job);
    // Does own and the posted jobs in the open transaction, their answers
    // into their slots, and records the batch: false when the store failed.
    bool doBatch(Job *own, uint64_t batch);
    // Seals every posted job's slot (not a waiting receive's that found
    // nothing): false when a poster abandoned one.
    bool sealAll();
    // Takes the waiting receives posted for the queues that this batch sent
    // to, and does them after the batch's other jobs.
    bool serveWaiting(uint64_t batch);
    // Settles what a dead holder left taken; the receives given up whose
    // entries its commit took come back in `back`.
    void settleLeftTaken(const std::vector<BoardSlot *> &left, std::vector<Job> &back);
    // Puts the entries of the receives given up back where they were, in
    // the open transaction, records a new batch and commits; frees their
    // slots. False when the store failed (the slots stay given up).
    bool putBack(const std::vector<Job> &back);
    // A send whose holder had sealed it but did not commit by its limit.
    Status inDoubt() const;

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
    std::vector<BoardSlot *> waiting_; // waiting receives seen posted as the batch began
    const Job *own_ = nullptr;         // the batch's own job, if any
    uint64_t postingsSeen_ = 0;        // the board's postings() when the last batch looked
    WakeFiles wake_;
    bool forcedInBatch_ = false;   // the batch under way has a forced queue's request
    bool lastForced_ = false;      // the last batch had one (the next begins forced)
    Clock::duration lastCommit_{}; // how long the last batch's commit took
};

} // namespace zovdq::sqlite
