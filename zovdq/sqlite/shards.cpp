// shards.cpp: a system's embedded store in shards by queue (shards.h): each
// request goes to its queue's shard; a listing reads every shard in turn.
#include "zovdq/sqlite/shards.h"

#include "zovdq/sqlite/store.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <exception>
#include <random>
#include <unistd.h>
#include <sys/stat.h>

namespace zovdq::sqlite {

namespace {

// Routes each queue request to one SqliteStore picked by a hash of the queue's name, opening shard
// files as they are first needed. open() must succeed before any request: it sizes shards_, from
// which count() is read, and fills slot 0, whose mark the other shards are checked against.
// Requests pass through shardFor() to shard(), where a null store with an ok status means that the
// shard has no file. Creating or watching a queue makes such a file; the other requests answer
// from its absence.
Status notFound(const QueueName &queue) {
    return status(ZOVDQ_RC_QUEUE_NOT_FOUND, "Data queue " + queue.text() + " not found.");
}

// 128 random bits in hexadecimal; from the clock and the process where
// the system has no source of random numbers.
std::string newName() {
    uint64_t parts[2] = {};
    try {
        std::random_device random;
        // Each call gives 32 bits, so two are joined for each 64-bit half of the name.
        for (uint64_t &part : parts)
            part = (static_cast<uint64_t>(random()) << 32) ^ random();
    } catch (const std::exception &) {
        // The process id gives two processes that read the same clock value different seeds.
        std::seed_seq seed{
            static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count()),
            static_cast<uint64_t>(getpid())};
        std::mt19937_64 random(seed);
        for (uint64_t &part : parts)
            part = random();
    }
    // Room for 32 digits and the closing null; zero padding keeps the name at 32 characters even
    // when a half is small.
    char name[33];
    std::snprintf(name, sizeof name, "%016llx%016llx", static_cast<unsigned long long>(parts[0]),
                  static_cast<unsigned long long>(parts[1]));
    return name;
}

} // namespace

int shardOf(const QueueName &queue, int count) {
    uint64_t hash = 14695981039346656037ull;
    auto mix = [&hash](std::string_view bytes) {
        // The bytes are read as unsigned: a signed char above 127 would be sign-extended and would
        // send the same queue to another shard on some platforms.
        for (unsigned char byte : bytes) {
            hash ^= byte;
            hash *= 1099511628211ull;
        }
    };
    mix(queue.library);
    // The separator keeps the split between the parts in the hash: library AB with name C gives
    // AB/C, library A with name BC gives A/BC.
    mix("/");
    mix(queue.name);
    // XORs the upper half into the lower, so that all 64 bits have a say in the shard.
    auto folded = static_cast<uint32_t>(hash ^ (hash >> 32));
    // The remainder is taken unsigned, so the result is from 0 to count - 1 even when the top bit
    // is set; a folded value of 10 with 4 shards gives shard 2. The count must be above zero.
    return static_cast<int>(folded % static_cast<uint32_t>(count));
}

std::string shardPath(const std::string &root, int shard) {
    return shard == 0 ? root : root + "-shard" + std::to_string(shard);
}

ShardedStore::ShardedStore(std::string root) : root_(std::move(root)) {}

// Defined here, where SqliteStore is a complete type, because destroying shards_ deletes the
// stores it owns.
ShardedStore::~ShardedStore() = default;

Status ShardedStore::open() {
    // The name a store made now gets (one already made keeps its own).
    auto first = std::make_unique<SqliteStore>(root_, ShardMark{0, ZOVDQ_STORE_SHARDS, newName()});
    if (Status st = first->open(); !st.ok())
        return st;
    // From here on the recorded mark counts, not the one proposed above: a store made with another
    // number of shards keeps that number, and its queues are still found where they were put.
    ShardMark mark = first->mark();
    if (mark.shard != 0)
        return status(ZOVDQ_RC_STORE_ERROR, "Store " + root_ + " is shard " +
                                                std::to_string(mark.shard) +
                                                " of another store, not a system's store.");
    // The other slots stay null until a request needs them. The count must be at least 1 for slot
    // 0 to exist.
    shards_.resize(static_cast<std::size_t>(mark.count));
    shards_[0] = std::move(first);
    return {};
}

// Gives the open store of a slot, or opens it and checks its mark first. The returned pointer is
// still owned by shards_. A failed open leaves the slot null, so the next request tries again.
Store *ShardedStore::shard(int index, bool make, Status &st) {
    std::unique_ptr<SqliteStore> &slot = shards_[static_cast<std::size_t>(index)];
    if (slot)
        return slot.get();
    std::string path = shardPath(root_, index);
    struct stat info;
    // lstat looks at a symbolic link itself, so a dangling link does not pass for a missing file.
    // Any error but ENOENT goes on to the open, which then decides.
    if (!make && lstat(path.c_str(), &info) != 0 && errno == ENOENT)
        return nullptr;
    // The shards share the first one's reserve: one full disk, one reserve.
    const ShardMark &first = shards_[0]->mark();
    auto opened = std::make_unique<SqliteStore>(path, ShardMark{index, first.count, first.store},
                                                root_ + "-reserve");
    if (st = opened->open(); !st.ok())
        return nullptr;
    const ShardMark &mark = opened->mark();
    // A shard file renamed, or copied from another store, would hold queues that hash elsewhere;
    // all three parts of the mark must agree before the slot is filled.
    if (mark.shard != index || mark.count != first.count || mark.store != first.store) {
        st = status(ZOVDQ_RC_STORE_ERROR, "Store file " + path + " is not shard " +
                                              std::to_string(index) + " of the " +
                                              std::to_string(count()) + " of store " + root_ + ".");
        return nullptr;
    }
    slot = std::move(opened);
    return slot.get();
}

Store *ShardedStore::shardFor(const QueueName &queue, bool make, Status &st) {
    return shard(shardOf(queue, count()), make, st);
}

Status ShardedStore::create(const QueueName &queue, const QueueAttrs &attrs) {
    Status st;
    // With make set, a null store means a failure, so st holds the error to return.
    Store *store = shardFor(queue, true, st);
    return store ? store->create(queue, attrs) : st;
}

Status ShardedStore::clear(const QueueName &queue, const std::string &profile) {
    Status st;
    if (Store *store = shardFor(queue, false, st))
        return store->clear(queue, profile);
    // An ok status here means the shard has no file, and so the queue cannot exist.
    return st.ok() ? notFound(queue) : st;
}

Status ShardedStore::remove(const QueueName &queue, const std::string &profile) {
    Status st;
    if (Store *store = shardFor(queue, false, st))
        return store->remove(queue, profile);
    return st.ok() ? notFound(queue) : st;
}

Status ShardedStore::check(const QueueName &queue, const std::string &profile, Right right,
                           Kind kind, QueueAttrs &out) {
    Status st;
    if (Store *store = shardFor(queue, false, st))
        return store->check(queue, profile, right, kind, out);
    return st.ok() ? notFound(queue) : st;
}

Status ShardedStore::send(const QueueName &queue, const std::string &profile,
                          const NewEntry &entry) {
    Status st;
    // Nothing is made here, so a send to a queue that was never created leaves no empty database
    // behind.
    if (Store *store = shardFor(queue, false, st))
        return store->send(queue, profile, entry);
    return st.ok() ? notFound(queue) : st;
}

Status ShardedStore::receive(const QueueName &queue, const std::string &profile, const Take &spec,
                             const std::function<Status(Taken &)> &accept, Taken &out) {
    Status st;
    // The accept callback runs inside the chosen shard's own transaction, before the entry is
    // deleted; a refusal from it leaves the entry on the queue.
    if (Store *store = shardFor(queue, false, st))
        return store->receive(queue, profile, spec, accept, out);
    return st.ok() ? notFound(queue) : st;
}

std::unique_ptr<EntryWatch> ShardedStore::watch(const QueueName &queue, const std::string &profile,
                                                const Take &spec, bool anyEntry, Status &st) {
    // The shard is made if missing, so that there is a store to wait on; null comes back with the
    // error in st.
    Store *store = shardFor(queue, true, st);
    return store ? store->watch(queue, profile, spec, anyEntry, st) : nullptr;
}

Status ShardedStore::list(const std::string &profile, std::vector<QueueListing> &out) {
    // Each shard's part is one read of that shard; the shards are read one
    // after another (see zovdq.h). A shard opened only for the listing is
    // closed after it, so that a process holds open only the shards of the
    // queues it uses (each open shard holds a few files and a thread).
    std::vector<QueueListing> all;
    for (int i = 0; i < count(); ++i) {
        // Noted before shard() fills the slot. Slot 0 is open since open() and so is never closed
        // here, which matters because shard() reads its mark.
        bool wasOpen = shards_[static_cast<std::size_t>(i)] != nullptr;
        Status st;
        Store *store = shard(i, false, st);
        if (!st.ok())
            return st;
        if (!store)
            continue;
        std::vector<QueueListing> part;
        st = store->list(profile, part);
        // Closed before the status is looked at, so that a failed listing does not leave the shard
        // open either; store must not be used after this.
        if (!wasOpen)
            shards_[static_cast<std::size_t>(i)].reset();
        if (!st.ok())
            return st;
        std::move(part.begin(), part.end(), std::back_inserter(all));
    }
    // Each part is in order only within its shard, so the whole is sorted again, by library and
    // then by name.
    std::sort(all.begin(), all.end(), [](const QueueListing &a, const QueueListing &b) {
        return a.name.library != b.name.library ? a.name.library < b.name.library
                                                : a.name.name < b.name.name;
    });
    // The caller's vector is touched only once every shard has been read: an error leaves it as it
    // was, and a success adds to what it held.
    std::move(all.begin(), all.end(), std::back_inserter(out));
    return {};
}

Status ShardedStore::browse(const QueueName &queue, const std::string &profile, const Browse &spec,
                            std::vector<Taken> &out) {
    Status st;
    if (Store *store = shardFor(queue, false, st))
        return store->browse(queue, profile, spec, out);
    return st.ok() ? notFound(queue) : st;
}

} // namespace zovdq::sqlite

namespace zovdq {

// The caller owns the store returned; on failure it is null and st says why.
std::unique_ptr<Store> openSystemStore(const std::string &path, Status &st) {
    auto store = std::make_unique<sqlite::ShardedStore>(path);
    st = store->open();
    if (!st.ok())
        return nullptr;
    return store;
}

} // namespace zovdq
