// store.h: the embedded SQLite store's class, its requests, over its
// layers: the connection (connection.h), the room it keeps on the disk
// (disk_room.h) and group commit through the request board (group_commit.h). Only the store's own
// files include it; the library opens a system's store through zovdq/store.h's openSystemStore
// (shards.h, one SqliteStore per file).
#pragma once

#include "zovdq/sqlite/group_commit.h"

#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

namespace zovdq::sqlite {

// As of a drain of a thread's watch on a wake file (the count of its
// changes then), the queue held nothing that a waiting receive of that
// search looked for: a look after the drain found none, or took the last.
struct Emptied {
    std::string file;
    std::thread::id thread;
    uint64_t changes = 0;
    bool keyed = false;
    Order order = Order::EQ;
    std::string key;
    bool operator==(const Emptied &) const = default;
};

// The most shards a store may say it has (a damaged count is refused).
constexpr int kMaxShards = 1024;

// Which shard of a system's store in shards (shards.h) a database is: its
// number of the system's count, and the store's own name, made at random
// when its first shard is made, so that a shard of another store (or one
// left from a store removed) is never taken for one of this store's. A
// store of one file is shard 0 of 1 and has no such name.
struct ShardMark {
    int shard = 0;
    int count = 1;
    std::string store; // 32 hexadecimal digits
};

// Whether text is a store's name as ShardMark holds it.
bool isStoreName(const std::string &text);

class SqliteStore final : public Store, private GroupCommit {
  public:
    // made: the mark a new database gets (one of count 1 is made a store of
    // one file, schema version 3); reserve: the file of the reserve, which
    // the shards of a system share (by default <path>-reserve).
    explicit SqliteStore(std::string path, ShardMark made = {}, std::string reserve = {})
        : GroupCommit(std::move(path)), mark_(made),
          reservePath_(reserve.empty() ? path_ + "-reserve" : std::move(reserve)) {}
    ~SqliteStore() override {
        checkpointer_.reset();
        if (lock_)
            lock_->wakeOnUnlock(nullptr);
    }

    Status open();
    // Once open: which shard the database says it is.
    const ShardMark &mark() const { return mark_; }

    Status create(const QueueName &queue, const QueueAttrs &attrs) override;
    Status clear(const QueueName &queue, const std::string &profile) override;
    Status remove(const QueueName &queue, const std::string &profile) override;
    Status check(const QueueName &queue, const std::string &profile, Right right, Kind kind,
                 QueueAttrs &out) override;
    Status send(const QueueName &queue, const std::string &profile, const NewEntry &entry) override;
    Status receive(const QueueName &queue, const std::string &profile, const Take &spec,
                   const std::function<Status(Taken &)> &accept, Taken &out) override;
    std::unique_ptr<EntryWatch> watch(const QueueName &queue, const std::string &profile,
                                      const Take &spec, bool anyEntry, Status &st) override;
    Status list(const std::string &profile, std::vector<QueueListing> &out) override;
    Status browse(const QueueName &queue, const std::string &profile, const Browse &spec,
                  std::vector<Taken> &out) override;

  private:
    friend class SqliteWatch;
    // A holder took an entry for the receive job in its wait.
    void answered(const Job &job);
    Status setUp();
    Status readMark();
    Stmt entryStatement(const Take &spec, const QueueAttrs &attrs) const;
    Status sendOnce(const QueueName &queue, const std::string &profile, const NewEntry &entry);
    Status selectEntry(const QueueName &queue, const Take &spec, const QueueAttrs &attrs,
                       sqlite3_int64 id, Taken *out, sqlite3_int64 &entryId) override;
    Status storeEntry(const QueueName &queue, const QueueAttrs &attrs, sqlite3_int64 id,
                      const NewEntry &entry) override;
    Status takeEntry(const QueueName &queue, const Take &spec, const QueueAttrs &attrs,
                     sqlite3_int64 id, const std::function<Status(Taken &)> &accept,
                     Taken &out) override;
    Status look(const QueueName &queue, const std::string &profile, const Take &spec, Kind kind);
    Status take(const QueueName &queue, const std::string &profile, const Take &spec,
                const std::function<Status(Taken &)> &accept, Taken &out, Kind kind);
    std::optional<Status> takeIfFree(const QueueName &queue, const std::string &profile,
                                     const Take &spec, Taken &out, Kind kind);

    // Per queue, how many more receives look without the write lock before
    // they take it: two after one found none (the one after a wake, and the
    // next, which mostly finds none again), one less after each that took
    // an entry, none after an error.
    std::unordered_map<std::string, int> looksFirst_;
    std::optional<Emptied> emptied_; // by the last receive, if so
    bool checkLast_ = false;         // takeEntry looks whether it took the last
    bool tookLast_ = false;          // it did
    // The search of the last receive that a holder did in its wait, as of
    // the log after that holder's commit when it took the last entry.
    std::optional<Emptied> answered_;
    WalMark answeredAfter_;
    ShardMark mark_;
    std::string reservePath_;
};

} // namespace zovdq::sqlite
