// batch.cpp: group commit for the embedded store. Sends and plain
// receives go through the request board (board.h): the process that
// holds the write lock does its own request and every posted one in one
// transaction, so that many processes share each commit instead of queueing
// for one each.
#include "zovdq/sqlite/group_commit.h"

#include "zovdq/sqlite/board_slots.h"

#include <algorithm>
#include <cstring>
#include <optional>

namespace zovdq::sqlite {

namespace {

// How long a holder keeps the write lock to do what others post, after it
// took it. Longer gets more done per process switch (measured: a limit of a
// few batches did 1.2 to 1.6 times one process's pairs, 2 ms 1.8 to 2
// times) at the cost of the worst wait of a request behind it.
constexpr auto kHoldForOthers = std::chrono::milliseconds(2);

// The holder wakes one alone: each wake costs its caller several
// microseconds (and at times the CPU, to the process it woke). After a
// forced batch, whose sync costs milliseconds, it wakes them all.
constexpr int kHolderWakes = 1;

// How long a holder with the lock to spare waits for the posters it just
// answered to post again, before it lets the lock go.
constexpr auto kAwaitPost = std::chrono::microseconds(50);
// After a forced batch the holder waits for all the posters it answered to
// post again, for at most as long as its commit took (bounded by these):
// each forced batch costs a sync, so one that leaves a poster out makes it
// wait for the whole next sync. Measured, 16 processes on a forced queue: a
// batch of 7.6 requests on average when the holder waited for half of them
// for 50 us, 12.2 to 12.7 when it waits for all, and about 1.45 times the
// pairs per second.
constexpr auto kAwaitForcedMin = std::chrono::microseconds(50);
constexpr auto kAwaitForcedMax = std::chrono::microseconds(1000);

// A pause for a CPU waiting on a word that another one writes.
void relax() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#endif
}

// A failure of the store itself (not of the request): the batch is undone.
bool storeFailed(const Status &st) {
    return st.rc == ZOVDQ_RC_STORE_ERROR || st.rc == ZOVDQ_RC_STORE_BUSY ||
           st.rc == ZOVDQ_RC_STORE_FULL || st.rc == ZOVDQ_RC_NO_MEMORY;
}

} // namespace

bool GroupCommit::boardable(const Job &job) const {
    if (!board_)
        return false;
    std::string_view key = job.send ? job.entry.key : std::string_view(job.take.key);
    return job.queue.library.size() <= sizeof BoardSlot::library &&
           job.queue.name.size() <= sizeof BoardSlot::name &&
           job.profile.size() <= BoardSlot::kProfile && key.size() <= BoardSlot::kKey &&
           (!job.send || job.entry.data.size() <= BoardSlot::kData);
}

bool GroupCommit::atOnce(Job &job) {
    if (!lock_->tryLockWrite())
        return false;
    Clock::time_point held = Clock::now();
    runBatch(&job);
    unlockAndRing(held);
    return true;
}

bool GroupCommit::takeAnswer(BoardSlot &slot, Job &job, const char *request,
                             const char *consequence) {
    // Others answered in the same batch wait to be woken: this poster's
    // share first, before its own answer.
    board_->notDue(slot);
    board_->wakeDue(kWakesEach);
    const char *what = nullptr;
    if (readAnswer(slot, job, what))
        return true;
    board_->rebuild(slot, what);
    job.st = status(ZOVDQ_RC_STORE_ERROR, "Store " + path_ + ": the answer to this " + request +
                                              " on its board " + path_ + "-board was damaged; " +
                                              consequence + ".");
    return false;
}

bool GroupCommit::throughBoard(Job &job, const Limit &limit) {
    if (atOnce(job))
        return !job.redo;
    BoardSlot *slot = board_->claim();
    if (!slot)
        return false;
    writeRequest(job, *slot);
    uint32_t seen = board_->post(*slot);
    // The lock may have been let go since it was tried.
    if (lock_->tryLockWrite()) {
        Clock::time_point held = Clock::now();
        runBatch(nullptr);
        unlockAndRing(held);
    }
    int32_t self = Board::poster(*slot);
    for (;;) {
        SlotState now = Board::state(*slot);
        if (Board::poster(*slot) != self || now == SlotState::Free || now == SlotState::Claimed) {
            // Freed as a dead process's (a process id seen from another
            // pid namespace can look dead), or found in no valid state and
            // made free: the request goes the ordinary way.
            return false;
        }
        if (!Board::known(now) || now == SlotState::Abandoned || now == SlotState::GivenUp) {
            // Only this process gives its slot up, and then leaves it.
            board_->rebuild(*slot, "a state that its poster did not leave it in");
            return false;
        }
        if (now == SlotState::Done) {
            if (!takeAnswer(*slot, job, "request", "the request may have been done"))
                return true;
            Board::release(*slot);
            return !job.redo;
        }
        bool late = !limit.forever && Clock::now() >= limit.deadline;
        if (late && now == SlotState::Posted) {
            if (Board::withdraw(*slot)) {
                Board::release(*slot);
                job.st = busy();
                return true;
            }
            continue; // taken meanwhile
        }
        if (late && now == SlotState::Taken) {
            if (Board::abandon(*slot)) {
                job.st = busy(); // its holder undoes it and frees the slot
                return true;
            }
            continue; // being committed: its answer comes at once
        }
        if (late && now == SlotState::Sealed) {
            // Its holder stopped between sealing and committing. A send may
            // still be stored by that commit; a receive's entry that the
            // commit takes is put back by the holder.
            if (Board::giveUp(*slot)) {
                job.st = job.send ? inDoubt() : busy();
                return true;
            }
            continue; // committed meanwhile
        }
        Clock::time_point until = Clock::now() + kLookAgain;
        if (!limit.forever)
            until = std::min(until, limit.deadline);
        Board::waitRing(*slot, seen, until);
        uint32_t rang = Board::ringOf(*slot);
        bool woken = rang != seen;
        seen = rang;
        now = Board::state(*slot);
        if (now == SlotState::Posted) {
            // Woken to do what is posted, or the lock's holder is slow to
            // get to it: take the lock after it.
            if (lock_->lockWrite(limit.deadline, limit.forever)) {
                Clock::time_point held = Clock::now();
                runBatch(nullptr);
                unlockAndRing(held);
            }
        } else if ((now == SlotState::Taken || now == SlotState::Sealed) && !woken &&
                   lock_->tryLockWrite()) {
            // Taken, yet the lock is free: its holder died. Settle it.
            Clock::time_point held = Clock::now();
            runBatch(nullptr);
            unlockAndRing(held);
        }
    }
}

Status GroupCommit::inDoubt() const {
    return status(ZOVDQ_RC_IN_DOUBT,
                  "Store " + path_ +
                      ": the process committing this send stopped past the request's limit (" +
                      "its wait time, else " + std::to_string(kBusyLimitSeconds) +
                      " seconds); the entry is stored if that process commits.");
}

void GroupCommit::doJob(Job &job) {
    std::string name = job.queue.text();
    auto cached = std::find_if(batchQueues_.begin(), batchQueues_.end(),
                               [&](const BatchQueue &q) { return q.name == name; });
    if (cached == batchQueues_.end()) {
        BatchQueue q;
        q.name = name;
        q.st = find(job.queue, q.attrs, q.id);
        cached = batchQueues_.insert(batchQueues_.end(), std::move(q));
    }
    if (!cached->st.ok()) {
        job.st = cached->st;
        return;
    }
    const QueueAttrs &attrs = cached->attrs;
    bool keyed = job.send ? job.entry.keyed : job.take.keyed;
    job.st = checkAccess(job.queue, attrs, job.profile, Right::Change,
                         keyed ? Kind::Keyed : Kind::Plain);
    if (!job.st.ok())
        return;
    forced_[name] = attrs.force;
    if (attrs.force) {
        // The batch commits at the forced level: one begun at another
        // begins again so (the level cannot change inside a transaction).
        forcedInBatch_ = true;
        if (!full_)
            return;
    }
    if (job.send) {
        job.st = storeEntry(job.queue, attrs, cached->id, job.entry);
        return;
    }
    if (!job.slot) {
        job.st = takeEntry(job.queue, job.take, attrs, cached->id, nullptr, job.out);
        return;
    }
    // A posted receive: an entry that does not fit its slot stays on the
    // queue, for its poster to take itself.
    sqlite3_int64 entryId = 0;
    job.st = selectEntry(job.queue, job.take, attrs, cached->id, &job.out, entryId);
    if (!job.st.ok())
        return;
    if (!fitsSlot(job.out)) {
        job.out = Taken{};
        job.redo = true;
        return;
    }
    Use use(stmts_[kDeleteEntry]);
    sqlite3_bind_int64(*use, 1, entryId);
    if (sqlite3_step(*use) != SQLITE_DONE) {
        job.st = error("removing the entry");
        return;
    }
    board_->setTakenId(*job.slot, entryId);
    if (job.waits) {
        // Whether it was the last that the receive's search finds: if so,
        // its next receive need not look while nothing is committed after.
        sqlite3_int64 next = 0;
        job.last = selectEntry(job.queue, job.take, attrs, cached->id, nullptr, next).rc ==
                   ZOVDQ_RC_NO_ENTRY;
    }
}

bool GroupCommit::putBack(const std::vector<Job> &back) {
    // In the open transaction, with the batch recorded anew, so that a
    // holder that dies after this commit leaves slots that say their
    // entries are back.
    for (const Job &job : back) {
        QueueAttrs attrs;
        sqlite3_int64 queueId = 0;
        Status found = find(job.queue, attrs, queueId);
        if (found.rc == ZOVDQ_RC_QUEUE_NOT_FOUND)
            continue; // deleted with its entries since
        if (!found.ok())
            return false;
        // Under its own id, so in its place; should another entry have
        // that id by now (a holder died before putting it back, and the
        // entry was the store's newest), at the end of its queue.
        Use use(stmts_[kPutBack]);
        sqlite3_bind_int64(*use, 1, board_->takenId(*job.slot));
        sqlite3_bind_int64(*use, 2, queueId);
        if (job.take.keyed)
            bindBlob(*use, 3, job.out.key);
        bindBlob(*use, 4, job.out.data);
        if (job.out.hasSender)
            bindBlob(*use, 5, std::string_view(job.out.sender.data(), job.out.sender.size()));
        if (job.out.sentAt >= 0)
            sqlite3_bind_int64(*use, 6, job.out.sentAt);
        if (sqlite3_step(*use) != SQLITE_DONE)
            return false;
    }
    {
        Use use(stmts_[kSetBatch]);
        sqlite3_bind_int64(*use, 1, static_cast<sqlite3_int64>(board_->nextBatch()));
        if (sqlite3_step(*use) != SQLITE_DONE)
            return false;
    }
    if (!commit().ok())
        return false;
    // Its waiters are woken once the entry is there for them to find.
    for (const Job &job : back) {
        wake_.sent(job.queue, job.take.keyed, job.out.key);
        Board::release(*job.slot);
    }
    return true;
}

void GroupCommit::settleLeftTaken(const std::vector<BoardSlot *> &left, std::vector<Job> &back) {
    // The slots were taken by a holder that died (the lock is this
    // process's now): sealed ones' answers stand if its batch committed,
    // and the entries of receives given up then go back; the rest were
    // never committed.
    sqlite3_int64 last = 0;
    {
        Use use(stmts_[kLastBatch]);
        if (sqlite3_step(*use) == SQLITE_ROW)
            last = sqlite3_column_int64(*use, 0);
    }
    for (BoardSlot *slot : left) {
        SlotState state = Board::state(*slot);
        bool committed = (state == SlotState::Sealed || state == SlotState::GivenUp) &&
                         slot->batch != 0 && static_cast<uint64_t>(last) == slot->batch;
        if (state == SlotState::Abandoned || (state == SlotState::GivenUp && !committed)) {
            Board::release(*slot);
        } else if (committed) {
            Job job;
            const char *what = nullptr;
            if (!readRequest(*slot, job, what) || !readAnswer(*slot, job, what)) {
                board_->rebuild(*slot, what);
            } else if (state == SlotState::GivenUp) {
                if (!job.send && job.st.ok() && !job.redo)
                    back.push_back(std::move(job));
                else
                    Board::release(*slot);
            } else {
                if (job.send && job.st.ok())
                    wake_.sent(job.queue, job.entry.keyed, job.entry.key);
                // (It has no mark of the log after that commit.)
                board_->setAfter(*slot, WalMark{});
                if (Board::finish(*slot)) {
                    ringing_.push_back(slot);
                    // A waiting receive sleeps on its wake file, not on its slot.
                    if (job.waits)
                        wake_.sent(job.queue, job.take.keyed, job.take.key);
                }
            }
        } else {
            Board::repost(*slot);
        }
    }
}

bool GroupCommit::doBatch(Job *own, uint64_t batch) {
    batchQueues_.clear();
    if (own) {
        own->out = Taken{};
        own->redo = false;
        doJob(*own);
        if (storeFailed(own->st))
            return false;
        if (forcedInBatch_ && !full_)
            return true;
    }
    for (Job &job : posted_) {
        job.out = Taken{};
        job.redo = false;
        job.idle = false;
        job.last = false;
        if (job.entry.sender)
            job.entry.sender = &job.sender; // the job may have moved in posted_
        doJob(job);
        if (storeFailed(job.st))
            return false;
        if (forcedInBatch_ && !full_)
            return true;
        if (job.waits && job.st.rc == ZOVDQ_RC_NO_ENTRY)
            job.idle = true; // waits on, unanswered
        else
            writeAnswer(job, *job.slot);
    }
    if (!serveWaiting(batch))
        return false;
    if (posted_.empty())
        return true;
    Use use(stmts_[kSetBatch]);
    sqlite3_bind_int64(*use, 1, static_cast<sqlite3_int64>(batch));
    return sqlite3_step(*use) == SQLITE_DONE;
}

bool GroupCommit::sealAll() {
    bool all = true;
    for (Job &job : posted_)
        if (!job.idle)
            all = Board::seal(*job.slot) && all;
    return all;
}

bool GroupCommit::serveWaiting(uint64_t batch) {
    // Only a queue that this batch sent to can have an entry that its
    // waiting receives did not see when they found it empty (or that their
    // own looks did not already find since).
    auto sentTo = [&](const BoardSlot &slot) {
        if (slot.libraryLength > sizeof slot.library || slot.nameLength > sizeof slot.name)
            return false;
        std::string_view library(slot.library, slot.libraryLength);
        std::string_view name(slot.name, slot.nameLength);
        auto sent = [&](const Job &job) {
            return job.send && job.st.ok() && !job.redo && job.queue.library == library &&
                   job.queue.name == name;
        };
        return std::any_of(posted_.begin(), posted_.end(), sent) || (own_ && sent(*own_));
    };
    // The longest waiting first: each takes an entry in turn.
    std::sort(waiting_.begin(), waiting_.end(), [](const BoardSlot *a, const BoardSlot *b) {
        return Board::postedAt(*a) > Board::postedAt(*b);
    });
    while (!waiting_.empty()) {
        BoardSlot *slot = waiting_.back();
        waiting_.pop_back();
        if (Board::state(*slot) != SlotState::Posted || !Board::waits(*slot) || !sentTo(*slot) ||
            !Board::take(*slot, batch))
            continue;
        Clock::time_point until = board_->waitsUntil(*slot);
        if (!Board::alive(Board::poster(*slot))) {
            Board::release(*slot);
            continue;
        }
        if (until != Clock::time_point{} && Clock::now() >= until) {
            // Past its deadline: its poster takes it back and looks itself
            // (or has given it up meanwhile).
            if (!Board::repost(*slot) && Board::state(*slot) == SlotState::Abandoned)
                Board::release(*slot);
            continue;
        }
        Job job;
        const char *what = nullptr;
        if (!readRequest(*slot, job, what) || !job.waits) {
            board_->rebuild(*slot, what ? what : "a waiting receive that is none");
            continue;
        }
        Job &served = posted_.emplace_back(std::move(job));
        doJob(served);
        if (storeFailed(served.st))
            return false;
        if (forcedInBatch_ && !full_)
            return true;
        if (served.st.rc == ZOVDQ_RC_NO_ENTRY)
            served.idle = true;
        else
            writeAnswer(served, *served.slot);
    }
    return true;
}

void GroupCommit::unlockAndRing(Clock::time_point since) {
    // What was posted while the batch ran is done at once, by this process,
    // whose page cache is still good (another process's commit would empty
    // it), for as long as requests keep coming, up to kHoldForOthers.
    // Each batch's posters are woken before the next batch. A batch costs
    // several of its requests (its begin and commit), so the holder waits
    // a moment for those just answered to post their next requests: the
    // batches get larger, and the lock stays here, where letting it go
    // because nothing was posted yet would have the next poster take it
    // with a cold cache and do its request alone (measured, 16 processes:
    // a batch of 1.3 requests on average then, 5 to 6 with the wait).
    const Clock::time_point until = since + kHoldForOthers;
    while (Clock::now() < until) {
        const std::size_t answered = ringing_.size();
        // Those that posted while the batch ran missed it and wait already.
        const std::size_t waiting = board_->postings() - postingsSeen_;
        ring(holderWakes());
        if (answered > 0 && lastForced_)
            awaitPosts(waiting + answered,
                       std::min(until, Clock::now() +
                                           std::clamp<Clock::duration>(lastCommit_, kAwaitForcedMin,
                                                                       kAwaitForcedMax)));
        else if (answered > 0)
            awaitPosts(std::max<std::size_t>(answered / 2, 1),
                       std::min(until, Clock::now() + kAwaitPost));
        if (!anyPosted())
            break;
        runBatch(nullptr);
    }
    lock_->unlockWrite();
    ring(holderWakes());
}

int GroupCommit::holderWakes() const {
    // A forced batch's sync costs far more than waking all its posters at
    // once, which gets them back soonest, for the next sync.
    return lastForced_ ? Board::kSlots : kHolderWakes;
}

bool GroupCommit::awaitPosts(std::size_t count, Clock::time_point until) {
    for (;;) {
        if (board_->postings() - postingsSeen_ >= count)
            return true;
        if (Clock::now() >= until)
            return false;
        for (int i = 0; i < 16; ++i)
            relax();
    }
}

void GroupCommit::ring(int wakes) {
    // The answered posters wake each other (board.h): the holder wakes
    // only the first, so that it can go on to the next batch.
    uint64_t slots = 0;
    for (BoardSlot *slot : ringing_)
        slots |= board_->bit(*slot);
    ringing_.clear();
    board_->due(slots);
    board_->wakeDue(wakes);
}

bool GroupCommit::anyPosted() const {
    for (int i = 0; i < Board::kSlots; ++i)
        if (Board::state(board_->slot(i)) == SlotState::Posted && !Board::waits(board_->slot(i)))
            return true;
    return false;
}

void GroupCommit::runBatch(Job *own) {
    postingsSeen_ = board_->postings();
    std::vector<BoardSlot *> left, posted;
    waiting_.clear();
    own_ = own;
    for (int i = 0; i < Board::kSlots; ++i) {
        BoardSlot &slot = board_->slot(i);
        SlotState state = Board::state(slot);
        if (!Board::known(state))
            board_->rebuild(slot, "a state that no process of the library leaves");
        else if (state == SlotState::Taken || state == SlotState::Sealed ||
                 state == SlotState::Abandoned || state == SlotState::GivenUp)
            left.push_back(&slot);
        else if (state == SlotState::Posted)
            (Board::waits(slot) ? waiting_ : posted).push_back(&slot);
    }
    if (!own && left.empty() && posted.empty())
        return;
    Ending end{*this};
    // At the level of the last batch: a run of forced requests begins at
    // once at the forced level, a run of others at the asynchronous one.
    Status began = beginWrite(lastForced_);
    if (began.ok() && !left.empty()) {
        std::vector<Job> back;
        settleLeftTaken(left, back);
        // Entries that a dead holder's commit took for receives given up
        // go back first, in a commit of their own.
        if (!back.empty() && (!putBack(back) || !(began = beginWrite(full_)).ok()))
            began = error("putting back entries of receives given up");
        posted.clear();
        waiting_.clear();
        for (int i = 0; i < Board::kSlots; ++i)
            if (Board::state(board_->slot(i)) == SlotState::Posted)
                (Board::waits(board_->slot(i)) ? waiting_ : posted).push_back(&board_->slot(i));
    }
    if (!began.ok()) {
        if (own)
            own->redo = true;
        return; // what is posted waits for the next holder
    }
    uint64_t batch = board_->nextBatch();
    posted_.resize(posted.size());
    std::size_t count = 0;
    for (BoardSlot *slot : posted) {
        if (!Board::take(*slot, batch))
            continue;
        // A poster that died waits for nothing: its receive would take an
        // entry for nobody (its send is stored as if it had lived).
        if (slot->op == 2 && !Board::alive(Board::poster(*slot))) {
            Board::release(*slot);
            continue;
        }
        const char *what = nullptr;
        if (!readRequest(*slot, posted_[count], what)) {
            board_->rebuild(*slot, what);
            continue;
        }
        ++count;
    }
    posted_.resize(count);
    forcedInBatch_ = false;
    bool failed = !doBatch(own, batch);
    // A forced queue's request in a batch begun at the asynchronous level:
    // all of it again at the forced one, so that its commit is on disk
    // (fsync) before any of its requests is answered.
    if (!failed && forcedInBatch_ && !full_) {
        rollback();
        failed = !beginWrite(true).ok() || !doBatch(own, batch);
    }
    lastForced_ = forcedInBatch_;
    // A poster whose limit passed gave its request up: undo, and do the
    // rest again without it. Each round leaves out at least the request
    // that did not seal (also one whose slot someone else changed), so the
    // batch ends after as many rounds as it has requests at most.
    while (!failed && !sealAll()) {
        rollback();
        std::erase_if(posted_, [this](const Job &job) {
            if (job.idle && Board::state(*job.slot) == SlotState::Taken)
                return false; // never sealed
            if (Board::unseal(*job.slot))
                return false;
            SlotState state = Board::state(*job.slot);
            if (state == SlotState::Abandoned || state == SlotState::GivenUp)
                Board::release(*job.slot);
            else
                board_->rebuild(*job.slot, "changed while its holder did it");
            return true;
        });
        failed = !beginWrite(full_).ok() || !doBatch(own, batch);
    }
    if (!failed) {
        const Clock::time_point committing = Clock::now();
        failed = !commit().ok();
        lastCommit_ = Clock::now() - committing;
    }
    if (failed) {
        // Undone, all of it: each request goes the ordinary way instead.
        rollback();
        if (own)
            own->redo = true;
        for (Job &job : posted_) {
            job.redo = true;
            writeAnswer(job, *job.slot);
        }
    }
    // Each queue's (and key's) waiters are woken once for the batch: the
    // answers first, the wake files after, so that a waiting receive that a
    // send of the batch wakes finds its answer in its slot. (What to wake
    // is noted first: a send's key is in its slot, its poster's again once
    // answered.)
    struct Woken {
        const QueueName *queue;
        bool keyed;
        std::string key;
    };
    std::vector<Woken> sent;
    auto wake = [&](const QueueName &queue, bool keyed, std::string_view key) {
        for (const Woken &other : sent)
            if (other.queue->library == queue.library && other.queue->name == queue.name &&
                other.keyed == keyed && other.key == key)
                return;
        sent.push_back({&queue, keyed, std::string(key)});
    };
    auto woke = [&](const Job &job) {
        if (!failed && job.send && job.st.ok() && !job.redo)
            wake(job.queue, job.entry.keyed, job.entry.key);
    };
    if (own)
        woke(*own);
    for (const Job &job : posted_)
        woke(job);
    std::vector<std::size_t> back;
    std::vector<const Job *> answered; // waiting receives
    // The log as this commit left it (no other process commits while this
    // one holds the write lock).
    std::optional<WalMark> after;
    for (const Job &job : posted_)
        if (!failed && job.waits && job.last && !job.idle) {
            if (!after)
                after = readWalMark(path_ + "-shm");
            board_->setAfter(*job.slot, *after);
        }
    for (std::size_t i = 0; i < posted_.size(); ++i) {
        Job &job = posted_[i];
        if (job.idle && !failed) {
            // Found nothing: posted again, its poster rung should it wait on
            // its slot for this batch.
            if (Board::repost(*job.slot))
                Board::ring(*job.slot);
            else if (Board::state(*job.slot) == SlotState::Abandoned)
                Board::release(*job.slot);
            continue;
        }
        if (Board::finish(*job.slot)) {
            // A waiting receive is woken by its wake file (below), and rung
            // only for a wait on its slot: it is not one of the posters that
            // the holder waits a moment for to post again.
            if (job.waits)
                answered.push_back(&job);
            else
                ringing_.push_back(job.slot);
        } else if (Board::state(*job.slot) != SlotState::GivenUp) {
            continue; // abandoned, and so freed
        } else if (!failed && !job.send && job.st.ok() && !job.redo) {
            back.push_back(i); // given up, yet its entry was taken
        } else {
            Board::release(*job.slot);
        }
    }
    // A waiting receive's own file: the one it watches (its key's, when it
    // searches for an equal key).
    for (const Job *job : answered)
        wake(job->queue, job->take.keyed, job->take.key);
    for (const Woken &w : sent)
        wake_.sent(*w.queue, w.keyed, w.key);
    for (const Job *job : answered)
        Board::ring(*job->slot);
    std::vector<Job> givenUp;
    for (std::size_t i : back)
        givenUp.push_back(std::move(posted_[i]));
    // A receive given up while its holder committed gets its entry back
    // (should that fail, the slot stays given up for the next holder).
    if (!givenUp.empty() && (!beginWrite(full_).ok() || !putBack(givenUp)))
        rollback();
    // A batch's entry views point into slots that are their posters' again.
    posted_.clear();
}

} // namespace zovdq::sqlite
