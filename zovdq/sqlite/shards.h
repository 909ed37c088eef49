// shards.h: a system's embedded store in shards by queue: one SQLite store
// (store.h) per shard, each its own database file with its own write lock,
// board, log and checkpointer, so that requests on queues of different
// shards never wait for each other. The number of shards is fixed when the
// system's store is made and recorded in each shard; a queue's shard is a
// hash of its folded name, so a queue lives wholly in one shard, with its
// attributes and entries, and every request on it is one transaction of one
// file as before. Only the library's own files include it.
#pragma once

#include "zovdq/store.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zovdq::sqlite {

class SqliteStore;

// The shard of a queue among count: FNV-1a of LIBRARY/NAME, folded to 32
// bits, modulo count. Stored files depend on it: it never changes.
int shardOf(const QueueName &queue, int count);
// The database file of shard `shard` of the store whose first file is root:
// root itself for shard 0, else <root>-shard<n>.
std::string shardPath(const std::string &root, int shard);

class ShardedStore final : public Store {
  public:
    explicit ShardedStore(std::string root);
    ~ShardedStore() override;

    // Opens (or makes) the first shard, which says how many there are.
    Status open();
    int count() const { return static_cast<int>(shards_.size()); }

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
    // The queue's shard, opened on first use. A shard whose file is not
    // there holds no queue: unless make, null with st clear, which the
    // request answers as a queue not found; with make it is made.
    Store *shardFor(const QueueName &queue, bool make, Status &st);
    Store *shard(int index, bool make, Status &st);

    std::string root_;
    std::vector<std::unique_ptr<SqliteStore>> shards_;
};

} // namespace zovdq::sqlite
