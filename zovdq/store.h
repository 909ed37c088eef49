// store.h: what the library needs of a host store. The embedded SQLite store
// is one; a shared PostgreSQL store can stand beside it.
#pragma once

#include "zovdq/names.h"
#include "zovdq/sender.h"
#include "zovdq/status.h"
#include "zovdq/stop_signal.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zovdq {

struct QueueAttrs {
    uint32_t maxLength = 0;
    int16_t sequence = 0; // ZOVDQ_SEQ_*
    bool force = false;
    int16_t authority = 0;
    bool senderId = false;
    std::string description;
    int16_t keyLength = 0; // 0: not keyed
    std::string owner;
    bool keyed() const { return keyLength > 0; }
};

// What a request needs of the queue, checked against its attributes.
enum class Right { Use, Change, All };

// The search orders of a keyed receive, one row each: its name as a request
// gives it, its number (the value of Order, as the board's slots and the
// PostgreSQL host's functions take it) and the SQL test of an entry's key
// against the search key. The stores build their statements from these rows
// at compile time (X: a macro of name, number, test).
#define ZOVDQ_SEARCH_ORDERS(X)                                                                     \
    X(EQ, 0, "=")                                                                                  \
    X(NE, 1, "<>")                                                                                 \
    X(LT, 2, "<")                                                                                  \
    X(LE, 3, "<=")                                                                                 \
    X(GT, 4, ">")                                                                                  \
    X(GE, 5, ">=")

#define ZOVDQ_ORDER_VALUE(name, number, test) name = number,
enum class Order { ZOVDQ_SEARCH_ORDERS(ZOVDQ_ORDER_VALUE) };
#undef ZOVDQ_ORDER_VALUE

struct SearchOrder {
    Order order;
    const char *name;    // EQ, NE, LT, LE, GT or GE
    const char *keyTest; // key <test> search key, in SQL
};

#define ZOVDQ_ORDER_ROW(name, number, test) {Order::name, #name, test},
inline constexpr SearchOrder kSearchOrders[] = {ZOVDQ_SEARCH_ORDERS(ZOVDQ_ORDER_ROW)};
#undef ZOVDQ_ORDER_ROW
inline constexpr int kOrderCount = static_cast<int>(std::size(kSearchOrders));

// Row i is order i, so that an order's number finds its row.
constexpr bool searchOrdersInOrder() {
    for (int i = 0; i < kOrderCount; ++i)
        if (static_cast<int>(kSearchOrders[i].order) != i)
            return false;
    return true;
}
static_assert(searchOrdersInOrder(), "the search orders are numbered 0, 1, 2, ... in their rows");
static_assert(kOrderCount == static_cast<int>(Order::GE) + 1);

// The row of an order.
constexpr const SearchOrder &searchOrder(Order order) {
    return kSearchOrders[static_cast<int>(order)];
}

// Which kind of queue a request is for.
enum class Kind { Any, Plain, Keyed };

struct NewEntry {
    std::string_view data;
    std::string_view key; // host bytes; used when keyed
    bool keyed = false;
    const SenderInfo *sender = nullptr; // stored when the queue carries sender information
};

struct Take {
    bool keyed = false;
    Order order = Order::EQ;
    std::string key; // host bytes
    uint32_t room = 0;
    // How long the receive may wait for other clients of the store (a lock
    // held by another process): until its own deadline when it waits
    // (forever for wait time -1), else (deadline zero) the busy limit.
    std::chrono::steady_clock::time_point deadline{};
    bool forever = false;
};

struct Taken {
    std::string data;
    std::string key;
    SenderInfo sender{};
    bool hasSender = false;
    uint32_t length = 0;
    int64_t sentAt = -1; // milliseconds since 1970 UTC when the host stored it; -1 unknown (browse)
};

// A queue as a listing shows it.
struct QueueListing {
    QueueName name;
    QueueAttrs attrs;
    uint64_t entries = 0;
};

// Which entries a browse shows: those a receive would take, in that order.
struct Browse {
    bool byKey = false; // keyed queue: only keys meeting order against key; else every entry
    Order order = Order::EQ;
    std::string key;    // host bytes
    uint32_t limit = 0; // most entries shown; 0: all
};

// An armed watch for entries of one queue: every send to that queue (and
// key, where it matters) committed after Store::watch returned wakes it, also
// one committed while nobody waits on it; so does deleting the queue. It may
// also wake when nothing for it arrived (Maybe means: look again). A store
// may take an entry for the waiting receive while it waits (Received): the
// receive then has it, or its failure, from received().
class EntryWatch {
  public:
    enum class Woke { Maybe, Stopped, TimedOut, Received };
    virtual ~EntryWatch() = default;
    // Waits until a send may have brought an entry, the stop signal is raised
    // or the deadline passes (never, when forever).
    virtual Woke wait(std::chrono::steady_clock::time_point deadline, bool forever,
                      const StopSignal &stop) = 0;
    // After Received: what the receive got (as Store::receive answers).
    virtual Status received(Taken &) { return {}; }
};

class Store {
  public:
    virtual ~Store() = default;
    virtual Status create(const QueueName &queue, const QueueAttrs &attrs) = 0;
    virtual Status clear(const QueueName &queue, const std::string &profile) = 0;
    virtual Status remove(const QueueName &queue, const std::string &profile) = 0;
    // The queue exists, is of the kind asked and grants the right; its
    // attributes (a query asks for USE of any kind).
    virtual Status check(const QueueName &queue, const std::string &profile, Right right, Kind kind,
                         QueueAttrs &out) = 0;
    virtual Status send(const QueueName &queue, const std::string &profile,
                        const NewEntry &entry) = 0;
    // Takes the next entry that `spec` selects, in one transaction: rc
    // NO_ENTRY when there is none now, ROOM_TOO_SMALL (out.length set) when it
    // does not fit. accept runs before the entry is removed; when it fails the
    // entry stays and its status is returned. An empty accept takes whatever
    // entry comes (the store may take it in one step).
    virtual Status receive(const QueueName &queue, const std::string &profile, const Take &spec,
                           const std::function<Status(Taken &)> &accept, Taken &out) = 0;
    // Arms a watch for entries that `spec` would take from the queue. A
    // waiting receive receives, arms, receives again, then waits and receives
    // after each wake; how a receive after a wake looks (without the write
    // lock, until there is an entry to take) is the store's own business.
    // anyEntry: the receive has no accept (it takes whatever comes), so that
    // the store may take the entry for it while it waits, as the profile.
    // Null with st set when the store cannot watch.
    virtual std::unique_ptr<EntryWatch> watch(const QueueName &queue, const std::string &profile,
                                              const Take &spec, bool anyEntry, Status &st) = 0;
    // Every queue that the profile may query (USE), ordered by library and
    // name, with its number of entries, from one read that holds no sender
    // or receiver up.
    // A store that cannot list says so (the default).
    virtual Status list(const std::string &profile, std::vector<QueueListing> &out);
    // The entries that receives would take from the queue, in that order
    // (FIFO oldest first, LIFO newest first, keyed in key order, equal keys
    // oldest first), each with its send time, without removing any: one
    // read that takes no write lock. Needs CHANGE, as a receive does; byKey
    // needs a keyed queue and a key of its key length.
    // A store that cannot browse says so (the default).
    virtual Status browse(const QueueName &queue, const std::string &profile, const Browse &spec,
                          std::vector<Taken> &out);
};

// One SQLite database as a store of its own (one file, or one shard).
std::unique_ptr<Store> openSqliteStore(const std::string &path, Status &st);
// A system's embedded store at path: in shards when it is made new, one
// file when it was made so (sqlite/shards.h).
std::unique_ptr<Store> openSystemStore(const std::string &path, Status &st);
// A PostgreSQL host (system: its name, for messages); defined in the
// PostgreSQL module, which the library reaches through loadPgModule. Its user profile is the
// role the connection authenticates as, which it checks itself: the profile
// arguments of its requests are not used; `profile` gets the role's profile.
std::unique_ptr<Store> openPostgresStore(const std::string &conninfo, const std::string &system,
                                         std::string &profile, Status &st);

// Whether the profile may do what a request needs, with the message if not.
Status checkAccess(const QueueName &queue, const QueueAttrs &attrs, const std::string &profile,
                   Right right, Kind kind);

} // namespace zovdq
