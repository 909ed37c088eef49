// sqlite_batch.cpp: group commit for the embedded store. Sends and plain
// receives go through the request board (store_board.h): the process that
// holds the write lock does its own request and every posted one in one
// transaction, so that many processes share each commit instead of queueing
// for one each.
#include "zovdq/sqlite_store.h"

#include <algorithm>
#include <cstring>

namespace zovdq::sqlite {

namespace {

// A posted receive whose entry does not fit a slot is left for its poster.
constexpr int16_t kRedo = -1;

// How often a poster looks whether the holder that took its request is gone
// (the lock free again), and so whether to settle it itself.
constexpr auto kLookAgain = std::chrono::milliseconds(100);

// How long a holder keeps the write lock to do what others post, after it
// took it. Longer gets more done per process switch (measured: a limit of a
// few batches did 1.2 to 1.6 times one process's pairs, 2 ms 1.8 to 2
// times) at the cost of the worst wait of a request behind it.
constexpr auto kHoldForOthers = std::chrono::milliseconds(2);

bool fits(std::string_view text, std::size_t room) {
    return text.size() <= room;
}

// Copies bytes into a slot's field (an empty view may have no data at all).
void copy(char *to, std::string_view bytes) {
    if (!bytes.empty())
        std::memcpy(to, bytes.data(), bytes.size());
}

void put(char *to, uint8_t &length, std::string_view text) {
    copy(to, text);
    length = static_cast<uint8_t>(text.size());
}

// The request of a job, into its slot (boardable said it fits).
void encodeRequest(const Job &job, BoardSlot &slot) {
    slot.op = job.send ? 1 : 2;
    put(slot.library, slot.libraryLength, job.queue.library);
    put(slot.name, slot.nameLength, job.queue.name);
    put(slot.profile, slot.profileLength, job.profile);
    if (job.send) {
        slot.keyed = job.entry.keyed;
        slot.keyLength = static_cast<uint16_t>(job.entry.key.size());
        copy(slot.key, job.entry.key);
        slot.dataLength = static_cast<uint32_t>(job.entry.data.size());
        copy(slot.data, job.entry.data);
        slot.withSender = job.entry.sender != nullptr;
        if (job.entry.sender)
            std::memcpy(slot.sender, job.entry.sender->data(), job.entry.sender->size());
    } else {
        slot.keyed = job.take.keyed;
        slot.order = static_cast<uint8_t>(job.take.order);
        slot.keyLength = static_cast<uint16_t>(job.take.key.size());
        copy(slot.key, job.take.key);
        slot.room = job.take.room;
    }
}

// The request a slot holds, as a job of this batch.
void decodeRequest(BoardSlot &slot, Job &job) {
    job = Job{};
    job.slot = &slot;
    job.send = slot.op == 1;
    job.queue.library.assign(slot.library, slot.libraryLength);
    job.queue.name.assign(slot.name, slot.nameLength);
    job.profile.assign(slot.profile, slot.profileLength);
    if (job.send) {
        job.entry.keyed = slot.keyed;
        job.entry.key =
            std::string_view(slot.key, std::min<std::size_t>(slot.keyLength, BoardSlot::kKey));
        job.entry.data =
            std::string_view(slot.data, std::min<std::size_t>(slot.dataLength, BoardSlot::kData));
        if (slot.withSender) {
            std::memcpy(job.sender.data(), slot.sender, job.sender.size());
            job.entry.sender = &job.sender;
        }
    } else {
        job.take.keyed = slot.keyed;
        job.take.order = static_cast<Order>(std::min<int>(slot.order, 5));
        job.take.key.assign(slot.key, std::min<std::size_t>(slot.keyLength, BoardSlot::kKey));
        job.take.room = slot.room;
    }
}

// A job's answer, into its slot, before the batch commits.
void encodeAnswer(const Job &job, BoardSlot &slot) {
    slot.redo = job.redo;
    slot.rc = job.st.rc;
    std::size_t n = std::min(job.st.message.size(), BoardSlot::kMessage);
    copy(slot.message, std::string_view(job.st.message).substr(0, n));
    slot.messageLength = static_cast<uint16_t>(n);
    if (job.send)
        return;
    const Taken &out = job.out;
    slot.length = out.length;
    slot.sentAt = out.sentAt;
    slot.dataLength = static_cast<uint32_t>(out.data.size());
    copy(slot.data, out.data);
    slot.answerKeyLength = static_cast<uint16_t>(out.key.size());
    copy(slot.answerKey, out.key);
    slot.hasSender = out.hasSender;
    std::memcpy(slot.sender, out.sender.data(), out.sender.size());
}

void decodeAnswer(const BoardSlot &slot, Job &job) {
    job.redo = slot.redo;
    job.st.rc = slot.rc;
    job.st.message.assign(slot.message,
                          std::min<std::size_t>(slot.messageLength, BoardSlot::kMessage));
    if (job.send)
        return;
    Taken &out = job.out;
    out.length = slot.length;
    out.sentAt = slot.sentAt;
    out.data.assign(slot.data, std::min<std::size_t>(slot.dataLength, BoardSlot::kData));
    out.key.assign(slot.answerKey, std::min<std::size_t>(slot.answerKeyLength, BoardSlot::kKey));
    out.hasSender = slot.hasSender;
    std::memcpy(out.sender.data(), slot.sender, out.sender.size());
}

// A failure of the store itself (not of the request): the batch is undone.
bool storeFailed(const Status &st) {
    return st.rc == ZOVDQ_RC_STORE_ERROR || st.rc == ZOVDQ_RC_STORE_BUSY ||
           st.rc == ZOVDQ_RC_STORE_FULL || st.rc == ZOVDQ_RC_NO_MEMORY;
}

} // namespace

bool SqliteStore::boardable(const Job &job) const {
    if (!board_)
        return false;
    auto known = forced_.find(job.queue.text());
    if (known != forced_.end() && known->second)
        return false; // a forced queue's request commits at its own level
    std::string_view key = job.send ? job.entry.key : std::string_view(job.take.key);
    return fits(job.queue.library, sizeof BoardSlot::library) &&
           fits(job.queue.name, sizeof BoardSlot::name) && fits(job.profile, BoardSlot::kProfile) &&
           fits(key, BoardSlot::kKey) && (!job.send || fits(job.entry.data, BoardSlot::kData));
}

bool SqliteStore::throughBoard(Job &job, const Limit &limit) {
    if (lock_->tryLockWrite()) {
        Clock::time_point held = Clock::now();
        runBatch(&job);
        unlockAndRing(held);
        return !job.redo;
    }
    BoardSlot *slot = board_->claim();
    if (!slot)
        return false;
    encodeRequest(job, *slot);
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
            // pid namespace can look dead): the request goes the ordinary way.
            return false;
        }
        if (now == SlotState::Done) {
            decodeAnswer(*slot, job);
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
        Clock::time_point until = Clock::now() + kLookAgain;
        if (!limit.forever && now != SlotState::Sealed)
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

void SqliteStore::doJob(Job &job) {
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
        job.redo = true; // commits at the forced level, on its own
        return;
    }
    if (job.send) {
        job.st = storeEntry(job.queue, attrs, cached->id, job.entry);
        return;
    }
    std::function<Status(Taken &)> fitsSlot;
    if (job.slot)
        fitsSlot = [](Taken &taken) {
            return taken.length <= BoardSlot::kData ? Status{} : Status{kRedo, {}};
        };
    job.st = takeEntry(job.queue, job.take, attrs, cached->id, fitsSlot, job.out);
    if (job.st.rc == kRedo)
        job.redo = true;
}

void SqliteStore::settleLeftTaken(const std::vector<BoardSlot *> &left) {
    // The slots were taken by a holder that died (the lock is this
    // process's now): sealed ones' answers stand if its batch committed;
    // the rest were never committed.
    sqlite3_int64 last = 0;
    {
        Use use(stmts_[kLastBatch]);
        if (sqlite3_step(*use) == SQLITE_ROW)
            last = sqlite3_column_int64(*use, 0);
    }
    for (BoardSlot *slot : left) {
        SlotState state = Board::state(*slot);
        if (state == SlotState::Abandoned) {
            Board::release(*slot);
        } else if (state == SlotState::Sealed && slot->batch != 0 &&
                   static_cast<uint64_t>(last) == slot->batch) {
            Job job;
            decodeRequest(*slot, job);
            if (job.send && slot->rc == 0)
                wake_.sent(job.queue, job.entry.keyed, job.entry.key);
            if (Board::finish(*slot))
                ringing_.push_back(slot);
        } else {
            Board::repost(*slot);
        }
    }
}

bool SqliteStore::doBatch(Job *own, uint64_t batch) {
    batchQueues_.clear();
    if (own) {
        own->out = Taken{};
        doJob(*own);
        if (storeFailed(own->st))
            return false;
    }
    for (Job &job : posted_) {
        job.out = Taken{};
        if (job.entry.sender)
            job.entry.sender = &job.sender; // the job may have moved in posted_
        doJob(job);
        if (storeFailed(job.st))
            return false;
        encodeAnswer(job, *job.slot);
    }
    if (posted_.empty())
        return true;
    Use use(stmts_[kSetBatch]);
    sqlite3_bind_int64(*use, 1, static_cast<sqlite3_int64>(batch));
    return sqlite3_step(*use) == SQLITE_DONE;
}

bool SqliteStore::sealAll() {
    bool all = true;
    for (Job &job : posted_)
        all = Board::seal(*job.slot) && all;
    return all;
}

void SqliteStore::unlockAndRing(Clock::time_point since) {
    // What was posted while the batch ran is done at once, by this process,
    // whose page cache is still good (another process's commit would empty
    // it), for as long as requests keep coming, up to kHoldForOthers.
    // Each batch's posters are woken before the next batch.
    while (anyPosted() && Clock::now() - since < kHoldForOthers) {
        ring();
        runBatch(nullptr);
    }
    lock_->unlockWrite();
    ring();
}

void SqliteStore::ring() {
    for (BoardSlot *slot : ringing_)
        Board::ring(*slot);
    ringing_.clear();
}

bool SqliteStore::anyPosted() const {
    for (int i = 0; i < Board::kSlots; ++i)
        if (Board::state(board_->slot(i)) == SlotState::Posted)
            return true;
    return false;
}

void SqliteStore::runBatch(Job *own) {
    std::vector<BoardSlot *> left, posted;
    for (int i = 0; i < Board::kSlots; ++i) {
        BoardSlot &slot = board_->slot(i);
        SlotState state = Board::state(slot);
        if (state == SlotState::Taken || state == SlotState::Sealed ||
            state == SlotState::Abandoned)
            left.push_back(&slot);
        else if (state == SlotState::Posted)
            posted.push_back(&slot);
    }
    if (!own && left.empty() && posted.empty())
        return;
    Ending end{*this};
    Status began = beginWrite(false);
    if (!began.ok()) {
        if (own)
            own->redo = true;
        return; // what is posted waits for the next holder
    }
    if (!left.empty()) {
        settleLeftTaken(left);
        posted.clear();
        for (int i = 0; i < Board::kSlots; ++i)
            if (Board::state(board_->slot(i)) == SlotState::Posted)
                posted.push_back(&board_->slot(i));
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
        decodeRequest(*slot, posted_[count++]);
    }
    posted_.resize(count);
    bool failed = !doBatch(own, batch);
    // A poster whose limit passed gave its request up: undo, and do the
    // rest again without it.
    while (!failed && !sealAll()) {
        rollback();
        std::erase_if(posted_, [](const Job &job) {
            if (Board::state(*job.slot) != SlotState::Abandoned) {
                Board::unseal(*job.slot);
                return false;
            }
            Board::release(*job.slot);
            return true;
        });
        failed = !beginWrite(false).ok() || !doBatch(own, batch);
    }
    if (!failed)
        failed = !commit().ok();
    if (failed) {
        // Undone, all of it: each request goes the ordinary way instead.
        rollback();
        if (own)
            own->redo = true;
        for (Job &job : posted_) {
            job.redo = true;
            encodeAnswer(job, *job.slot);
        }
    }
    // Each queue's (and key's) waiters are woken once for the batch.
    std::vector<const Job *> sent;
    auto woke = [&](const Job &job) {
        if (failed || !job.send || !job.st.ok() || job.redo)
            return;
        for (const Job *other : sent)
            if (other->queue.library == job.queue.library && other->queue.name == job.queue.name &&
                other->entry.keyed == job.entry.keyed && other->entry.key == job.entry.key)
                return;
        sent.push_back(&job);
        wake_.sent(job.queue, job.entry.keyed, job.entry.key);
    };
    if (own)
        woke(*own);
    for (Job &job : posted_) {
        woke(job);
        if (Board::finish(*job.slot))
            ringing_.push_back(job.slot);
    }
    // A batch's entry views point into slots that are their posters' again.
    posted_.clear();
}

} // namespace zovdq::sqlite
