// store.cpp: the embedded host, one SQLite database (a system's store of
// one file, or one shard of a store in shards, shards.h): its transactions
// and requests (schema.cpp opens it, browse.cpp lists and browses it).
//
// Every request is one transaction. A write transaction first takes the
// store's fair write lock (lock_file.h), then BEGIN IMMEDIATE, which then
// finds SQLite's own lock free; reads (a query, a receive that looks after a
// wake) take no write lock at all. A process outside the library (sqlite3
// on the store) may hold SQLite's locks all the same: the busy handler then
// waits for them within the request's limit, as the write lock does. The
// database runs in WAL mode: a commit is on disk for every other process at
// once and survives any process being killed; synchronous=FULL (fsync at
// commit) is switched on for forced queues only, and checkpoints run beside
// the requests (checkpointer.h). The schema
// is set up once, when the store is made; a store of a newer schema version
// is refused. Beside the database: <store>-lock, <store>-wake/ (wake_files.h),
// <store>-reserve (disk_room.h) and SQLite's -wal and -shm, none of them
// opened through a symbolic link.
#include "zovdq/sqlite/store.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <iterator>
#include <thread>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace zovdq::sqlite {

Status SqliteStore::create(const QueueName &queue, const QueueAttrs &attrs) {
    within(Limit::busy());
    WriteLocked write(*lock_);
    Status st;
    {
        Ending end{*this};
        if (st = begin(&write, limit_, attrs.force); !st.ok())
            return st;
        QueueAttrs existing;
        sqlite3_int64 id = 0;
        st = find(queue, existing, id);
        if (st.ok())
            return status(ZOVDQ_RC_QUEUE_EXISTS, "Data queue " + queue.text() + " exists already.");
        if (st.rc != ZOVDQ_RC_QUEUE_NOT_FOUND)
            return st;
        {
            Use use(stmts_[kInsertQueue]);
            bindText(*use, 1, queue.library);
            bindText(*use, 2, queue.name);
            sqlite3_bind_int64(*use, 3, attrs.maxLength);
            sqlite3_bind_int(*use, 4, attrs.sequence);
            sqlite3_bind_int(*use, 5, attrs.keyLength);
            sqlite3_bind_int(*use, 6, attrs.force ? 1 : 0);
            sqlite3_bind_int(*use, 7, attrs.authority);
            sqlite3_bind_int(*use, 8, attrs.senderId ? 1 : 0);
            bindText(*use, 9, attrs.description);
            bindText(*use, 10, attrs.owner);
            if (sqlite3_step(*use) != SQLITE_DONE)
                return error("creating the data queue");
        }
        forced_[queue.text()] = attrs.force;
        st = commit();
    }
    write.release();
    return st;
}

Status SqliteStore::clear(const QueueName &queue, const std::string &profile) {
    within(Limit::busy());
    return withRoom(true, [&] {
        return onQueue(&limit_, queue, profile, Right::Change, Kind::Any,
                       [&](const QueueAttrs &, sqlite3_int64 id) {
                           Use use(stmts_[kDeleteEntries]);
                           sqlite3_bind_int64(*use, 1, id);
                           return sqlite3_step(*use) == SQLITE_DONE
                                      ? Status{}
                                      : error("clearing the data queue");
                       });
    });
}

Status SqliteStore::remove(const QueueName &queue, const std::string &profile) {
    within(Limit::busy());
    Status st = withRoom(true, [&] {
        return onQueue(&limit_, queue, profile, Right::All, Kind::Any,
                       [&](const QueueAttrs &, sqlite3_int64 id) {
                           for (Stmt which : {kDeleteEntries, kDeleteQueue}) {
                               Use use(stmts_[which]);
                               sqlite3_bind_int64(*use, 1, id);
                               if (sqlite3_step(*use) != SQLITE_DONE)
                                   return error("deleting the data queue");
                           }
                           return Status{};
                       });
    });
    if (st.ok()) {
        forced_.erase(queue.text());
        looksFirst_.erase(queue.text());
        wake_.deleted(queue);
    }
    return st;
}

Status SqliteStore::check(const QueueName &queue, const std::string &profile, Right right,
                          Kind kind, QueueAttrs &out) {
    within(Limit::busy());
    return onQueue(nullptr, queue, profile, right, kind,
                   [&](const QueueAttrs &attrs, sqlite3_int64) {
                       out = attrs;
                       return Status{};
                   });
}

Status SqliteStore::send(const QueueName &queue, const std::string &profile,
                         const NewEntry &entry) {
    // One limit for all of it: the board, the write lock, and the room.
    within(Limit::busy());
    if (Status st = roomToSend(); !st.ok())
        return st;
    Job job;
    job.send = true;
    job.queue = queue;
    job.profile = profile;
    job.entry = entry;
    if (boardable(job) && throughBoard(job, limit_))
        return job.st;
    return withRoom(false, [&] { return sendOnce(queue, profile, entry); });
}

Status SqliteStore::storeEntry(const QueueName &queue, const QueueAttrs &attrs, sqlite3_int64 id,
                               const NewEntry &entry) {
    if (entry.data.size() > attrs.maxLength)
        return status(ZOVDQ_RC_ENTRY_TOO_LONG, "Entry of " + std::to_string(entry.data.size()) +
                                                   " bytes is longer than the maximum of " +
                                                   std::to_string(attrs.maxLength) +
                                                   " of data queue " + queue.text() + ".");
    if (entry.keyed && entry.key.size() != static_cast<std::size_t>(attrs.keyLength))
        return status(ZOVDQ_RC_BAD_KEY, "Key of " + std::to_string(entry.key.size()) +
                                            " bytes does not have the key length " +
                                            std::to_string(attrs.keyLength) + " of data queue " +
                                            queue.text() + ".");
    Use use(stmts_[kInsertEntry]);
    sqlite3_bind_int64(*use, 1, id);
    if (entry.keyed)
        bindBlob(*use, 2, entry.key);
    bindBlob(*use, 3, entry.data);
    if (attrs.senderId && entry.sender)
        bindBlob(*use, 4, std::string_view(entry.sender->data(), entry.sender->size()));
    sqlite3_bind_int64(*use, 5, nowMs());
    return sqlite3_step(*use) == SQLITE_DONE ? Status{} : error("storing the entry");
}

Status SqliteStore::sendOnce(const QueueName &queue, const std::string &profile,
                             const NewEntry &entry) {
    Kind kind = entry.keyed ? Kind::Keyed : Kind::Plain;
    Status st = onQueue(&limit_, queue, profile, Right::Change, kind,
                        [&](const QueueAttrs &attrs, sqlite3_int64 id) {
                            return storeEntry(queue, attrs, id, entry);
                        });
    if (st.ok())
        wake_.sent(queue, entry.keyed, entry.key);
    return st;
}

Stmt SqliteStore::entryStatement(const Take &spec, const QueueAttrs &attrs) const {
    if (spec.keyed)
        return keyStatement(spec.order);
    return attrs.sequence == ZOVDQ_SEQ_LIFO ? kFirstLifo : kFirstFifo;
}

Status SqliteStore::selectEntry(const QueueName &queue, const Take &spec, const QueueAttrs &attrs,
                                sqlite3_int64 id, Taken *out, sqlite3_int64 &entryId) {
    if (spec.keyed && spec.key.size() != static_cast<std::size_t>(attrs.keyLength))
        return status(ZOVDQ_RC_BAD_KEY, "Search key of " + std::to_string(spec.key.size()) +
                                            " bytes does not have the key length " +
                                            std::to_string(attrs.keyLength) + " of data queue " +
                                            queue.text() + ".");
    Use use(stmts_[entryStatement(spec, attrs)]);
    sqlite3_bind_int64(*use, 1, id);
    if (spec.keyed)
        bindBlob(*use, 2, spec.key);
    int rc = sqlite3_step(*use);
    if (rc == SQLITE_DONE)
        return status(ZOVDQ_RC_NO_ENTRY, "No entry received from data queue " + queue.text() + ".");
    if (rc != SQLITE_ROW)
        return error("reading the entry");
    entryId = sqlite3_column_int64(*use, 0);
    if (!out)
        return {};
    const void *data = sqlite3_column_blob(*use, 1);
    out->length = static_cast<uint32_t>(sqlite3_column_bytes(*use, 1));
    if (out->length > spec.room)
        return status(ZOVDQ_RC_ROOM_TOO_SMALL,
                      "Entry of " + std::to_string(out->length) +
                          " bytes does not fit in the room of " + std::to_string(spec.room) +
                          " bytes; it stays on data queue " + queue.text() + ".");
    out->data.assign(static_cast<const char *>(data), data ? out->length : 0);
    std::string sender = columnBytes(*use, 2);
    out->hasSender = sender.size() == out->sender.size();
    if (out->hasSender)
        std::memcpy(out->sender.data(), sender.data(), sender.size());
    out->key = columnBytes(*use, 3);
    out->sentAt = sqlite3_column_type(*use, 4) == SQLITE_NULL ? -1 : sqlite3_column_int64(*use, 4);
    return {};
}

Status SqliteStore::takeEntry(const QueueName &queue, const Take &spec, const QueueAttrs &attrs,
                              sqlite3_int64 id, const std::function<Status(Taken &)> &accept,
                              Taken &out) {
    sqlite3_int64 entryId = 0;
    if (Status found = selectEntry(queue, spec, attrs, id, &out, entryId); !found.ok())
        return found;
    if (Status taken = accept ? accept(out) : Status{}; !taken.ok())
        return taken;
    {
        Use use(stmts_[kDeleteEntry]);
        sqlite3_bind_int64(*use, 1, entryId);
        if (sqlite3_step(*use) != SQLITE_DONE)
            return error("removing the entry");
    }
    if (checkLast_) {
        // In the same transaction, at no cost in reads: whether another
        // entry is left for the next receive of a waiting one to look at.
        sqlite3_int64 next = 0;
        Status left = selectEntry(queue, spec, attrs, id, nullptr, next);
        tookLast_ = left.rc == ZOVDQ_RC_NO_ENTRY;
    }
    return {};
}

Status SqliteStore::look(const QueueName &queue, const std::string &profile, const Take &spec,
                         Kind kind) {
    return onQueue(nullptr, queue, profile, Right::Change, kind,
                   [&](const QueueAttrs &attrs, sqlite3_int64 id) {
                       sqlite3_int64 entryId = 0;
                       return selectEntry(queue, spec, attrs, id, nullptr, entryId);
                   });
}

Status SqliteStore::take(const QueueName &queue, const std::string &profile, const Take &spec,
                         const std::function<Status(Taken &)> &accept, Taken &out, Kind kind) {
    Job job;
    job.queue = queue;
    job.profile = profile;
    job.take = spec;
    if (!accept && boardable(job) && throughBoard(job, limit_)) {
        out = std::move(job.out);
        return job.st;
    }
    return withRoom(true, [&] {
        return onQueue(&limit_, queue, profile, Right::Change, kind,
                       [&](const QueueAttrs &attrs, sqlite3_int64 id) {
                           return takeEntry(queue, spec, attrs, id, accept, out);
                       });
    });
}

std::optional<Status> SqliteStore::takeIfFree(const QueueName &queue, const std::string &profile,
                                              const Take &spec, Taken &out, Kind kind) {
    Job job;
    job.queue = queue;
    job.profile = profile;
    job.take = spec;
    if (!boardable(job) || !atOnce(job))
        return std::nullopt;
    if (job.redo)
        return take(queue, profile, spec, nullptr, out, kind);
    out = std::move(job.out);
    return job.st;
}

namespace {

// The key of the wake file that a receive of spec waits on, if not the queue's.
std::optional<std::string_view> waitKey(const Take &spec) {
    if (spec.keyed && spec.order == Order::EQ)
        return spec.key;
    return std::nullopt;
}

} // namespace

Status SqliteStore::receive(const QueueName &queue, const std::string &profile, const Take &spec,
                            const std::function<Status(Taken &)> &accept, Taken &out) {
    within(Limit::of(spec));
    Kind kind = spec.keyed ? Kind::Keyed : Kind::Plain;
    // A waiting receive (one with a deadline) whose thread watches its wake
    // file already, from a wait before: its events are forgotten before the
    // look, which sees every send they told of, and those after it tell of
    // every send that the look may have missed. When none came since the
    // queue was found empty so, looking again would find none too.
    std::optional<Emptied> watched;
    FileWatch *files = spec.deadline != Clock::time_point{} ? FileWatch::ofThisThread() : nullptr;
    if (files) {
        std::string file = wake_.fileOf(queue, waitKey(spec));
        if (files->watches({file}))
            files->drain();
        if (files->watches({file})) {
            watched.emplace();
            watched->file = std::move(file);
            watched->thread = std::this_thread::get_id();
            watched->changes = files->changes();
            watched->keyed = spec.keyed;
            watched->order = spec.order;
            watched->key = spec.key;
        }
    }
    int &looks = looksFirst_[queue.text()];
    if (watched && emptied_ == watched) {
        looks = 2;
        return status(ZOVDQ_RC_NO_ENTRY, "No entry received from data queue " + queue.text() + ".");
    }
    emptied_.reset();
    checkLast_ = watched.has_value();
    tookLast_ = false;
    // After a receive found none (a waiting receive, after a wake, and the
    // receive after that): look without the write lock, and take it only
    // for an entry. Woken, a waiting receive takes the write lock at once
    // if it is free (likely it is its entry; a take that finds none writes
    // nothing), and looks first only behind another's lock, so that of
    // many receives woken for one entry only one queues for it.
    // After a holder took an entry for this search in its wait: when it was
    // the last, and the log is as that holder's commit left it, nothing
    // came since (the watch was drained before the log was read, so a send
    // after this look wakes the next wait). Else a look first, as after
    // any take, not the write lock.
    std::optional<Emptied> answered = std::exchange(answered_, std::nullopt);
    if (answered && watched)
        answered->changes = watched->changes;
    if (answered != watched)
        answered.reset();
    if (answered && answeredAfter_.valid() && readWalMark(path_ + "-shm") == answeredAfter_) {
        looks = 2;
        emptied_ = std::move(watched);
        return status(ZOVDQ_RC_NO_ENTRY, "No entry received from data queue " + queue.text() + ".");
    }
    if (answered)
        looks = std::max(looks, 1);
    std::optional<Status> taken;
    if (looks > 0 && watched && !accept && !answered)
        taken = takeIfFree(queue, profile, spec, out, kind);
    Status st;
    if (taken) {
        st = *taken;
    } else {
        if (looks > 0)
            st = look(queue, profile, spec, kind);
        if (looks == 0 || st.ok())
            st = take(queue, profile, spec, accept, out, kind);
    }
    checkLast_ = false;
    if (st.rc == ZOVDQ_RC_NO_ENTRY)
        looks = 2;
    else
        looks = st.ok() ? std::max(looks - 1, 0) : 0;
    if (watched && (st.rc == ZOVDQ_RC_NO_ENTRY || (st.ok() && tookLast_)))
        emptied_ = std::move(watched);
    return st;
}

// Waits on the queue's wake file (or its key's); a receive that takes any
// entry waits posted on the request board meanwhile (waiting.cpp), so that a
// send's holder may take the entry for it.
class SqliteWatch final : public EntryWatch {
  public:
    SqliteWatch(SqliteStore &store, FileWatch &files, std::optional<Job> job)
        : store_(store), files_(files), job_(std::move(job)) {}
    Woke wait(Clock::time_point deadline, bool forever, const StopSignal &stop) override {
        if (!job_) {
            switch (files_.wait(deadline, forever, stop)) {
            case FileWatch::Woke::Stopped: return Woke::Stopped;
            case FileWatch::Woke::TimedOut: return Woke::TimedOut;
            default: return Woke::Maybe;
            }
        }
        switch (store_.waitPosted(*job_, files_, deadline, forever, stop)) {
        case BoardWait::Stopped: return Woke::Stopped;
        case BoardWait::TimedOut: return Woke::TimedOut;
        case BoardWait::Answered: return Woke::Received;
        default: return Woke::Maybe;
        }
    }
    // (Under the conversation's lock again, unlike wait.)
    Status received(Taken &out) override {
        store_.answered(*job_);
        out = std::move(job_->out);
        return job_->st;
    }

  private:
    SqliteStore &store_;
    FileWatch &files_;
    std::optional<Job> job_; // the receive, when it may wait on the board
};

void SqliteStore::answered(const Job &job) {
    answered_.emplace();
    answered_->file = wake_.fileOf(job.queue, waitKey(job.take));
    answered_->thread = std::this_thread::get_id();
    answered_->keyed = job.take.keyed;
    answered_->order = job.take.order;
    answered_->key = job.take.key;
    answeredAfter_ = job.last ? job.after : WalMark{};
}

std::unique_ptr<EntryWatch> SqliteStore::watch(const QueueName &queue, const std::string &profile,
                                               const Take &spec, bool anyEntry, Status &) {
    std::optional<Job> job;
    if (anyEntry && spec.deadline != Clock::time_point{}) {
        job.emplace();
        job->queue = queue;
        job->profile = profile;
        job->take = spec;
    }
    std::optional<std::string_view> key = waitKey(spec);
    // The watch of the receive before still stands: the next receive drains
    // it and looks only if a send came since its look (see receive).
    if (FileWatch *files = FileWatch::ofThisThread();
        files && files->watches({wake_.fileOf(queue, key)}))
        return std::make_unique<SqliteWatch>(*this, *files, std::move(job));
    // A file that cannot be made (a full disk) is watched by looking now and
    // then. The watch stays set after the receive (see FileWatch), and a file
    // armed before is not made again unless it cannot be watched.
    FileWatch *files = &FileWatch::forThisThread({wake_.arm(queue, key)});
    if (!files->watching())
        files = &FileWatch::forThisThread({wake_.arm(queue, key, true)});
    return std::make_unique<SqliteWatch>(*this, *files, std::move(job));
}

} // namespace zovdq::sqlite

namespace zovdq {

std::unique_ptr<Store> openSqliteStore(const std::string &path, Status &st) {
    auto store = std::make_unique<sqlite::SqliteStore>(path);
    st = store->open();
    if (!st.ok())
        return nullptr;
    return store;
}

} // namespace zovdq
