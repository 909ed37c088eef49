// store.cpp: a shared host, a PostgreSQL database that many machines reach.
//
// Every request is one call of a function of the schema "zovdq" (see
// schema.cpp), which checks the queue's authority against the role the
// connection authenticated as; the profile the library passes is not used. A
// receive whose caller takes any entry takes it in one call, committed at
// once; one whose caller may refuse the entry it sees (a conversion that can
// fail) takes it in a transaction that it commits only when the caller
// accepts. Each receive has a receipt (the connection's client id and the
// receive's number), written with the delete: when the connection drops
// before the answer, the receive connects again and asks the receipt whether
// it took its entry, and which. A list or a browse is one call too, a read of
// one snapshot that takes no row lock. A lost connection gives
// CONNECTION_LOST, and the next request connects again.
#include "zovdq/pg/connection.h"
#include "zovdq/pg/listener.h"
#include "zovdq/pg/schema.h"
#include "zovdq/refusals.h"
#include "zovdq/store.h"

#include "zovdq/zovdq.h"

#include <cstdio>
#include <cstring>
#include <sys/random.h>

namespace zovdq {
namespace {

// The statements, each prepared once per connection under its name.
struct Statement {
    const char *name, *sql;
};
// A request waits for another's lock as long as a SQLite request would. The
// session commits asynchronously: the host raises the level itself for the
// requests of a forced queue.
const Statement kHello = {"hello",
                          "SELECT zovdq.version(), session_user::text, set_config('lock_timeout', "
                          "$1, false), set_config('synchronous_commit', 'off', false)"};
const Statement kCreate = {"create",
                           "SELECT zovdq.create_queue($1, $2, $3, $4, $5, $6, $7, $8, $9)"};
const Statement kCheck = {"check", "SELECT * FROM zovdq.check_queue($1, $2, $3)"};
const Statement kClear = {"clear", "SELECT zovdq.clear_queue($1, $2)"};
const Statement kDelete = {"delete", "SELECT zovdq.delete_queue($1, $2)"};
const Statement kSend = {"send", "SELECT * FROM zovdq.send($1, $2, $3, $4, $5, $6)"};
const Statement kTake = {"take", "SELECT * FROM zovdq.take($1, $2, $3, $4, $5, $6, $7, $8)"};
const Statement kReceipt = {"receipt", "SELECT * FROM zovdq.receipt($1, $2)"};
const Statement kList = {"list", "SELECT * FROM zovdq.list_queues()"};
const Statement kBrowse = {"browse", "SELECT * FROM zovdq.browse($1, $2, $3, $4, $5, $6)"};

// A new connection's client id: 16 random bytes as a uuid.
std::string newClientId() {
    unsigned char b[16] = {};
    std::size_t got = 0;
    while (got < sizeof b) {
        ssize_t n = getrandom(b + got, sizeof b - got, 0);
        if (n > 0)
            got += static_cast<std::size_t>(n);
    }
    char text[37];
    std::snprintf(text, sizeof text,
                  "%02x%02x%02x%02x-%02x%02x-%02x%02x-%02x%02x-%02x%02x%02x%02x%02x%02x", b[0],
                  b[1], b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13],
                  b[14], b[15]);
    return text;
}

int16_t rightCode(Right right) {
    return right == Right::Use      ? ZOVDQ_AUTH_USE
           : right == Right::Change ? ZOVDQ_AUTH_CHANGE
                                    : ZOVDQ_AUTH_ALL;
}

int16_t kindCode(Kind kind) {
    return kind == Kind::Any ? 0 : kind == Kind::Plain ? 1 : 2;
}

// The profile that the host gives a role: ASCII letters folded, cut to 10
// characters, as the host stamps it on the entries the role sends.
std::string profileOf(const std::string &role) {
    return printable(foldUpper(std::string_view(role).substr(0, 10)));
}

// An entry's data, key and sender information, in columns 2, 3 and 4 of a
// row of zovdq.take's, zovdq.receipt's or zovdq.browse's result.
void readEntry(const PgResult &res, int row, Taken &out) {
    out.data = res.bytes(2, row);
    out.key = res.bytes(3, row);
    std::string sender = res.bytes(4, row);
    out.hasSender = sender.size() == out.sender.size();
    if (out.hasSender)
        std::memcpy(out.sender.data(), sender.data(), sender.size());
}

class PgStore final : public Store {
  public:
    PgStore(const std::string &conninfo, const std::string &system)
        : conn_(conninfo, system), listeners_(std::make_shared<ListenerPool>(conninfo, system)) {}
    ~PgStore() override = default;

    // Connects and checks the schema; the role's profile.
    Status open(std::string &profile);

    Status create(const QueueName &queue, const QueueAttrs &attrs) override;
    Status clear(const QueueName &queue, const std::string &profile) override;
    Status remove(const QueueName &queue, const std::string &profile) override;
    Status check(const QueueName &queue, const std::string &profile, Right right, Kind kind,
                 QueueAttrs &out) override;
    Status send(const QueueName &queue, const std::string &profile, const NewEntry &entry) override;
    Status receive(const QueueName &queue, const std::string &profile, const Take &spec,
                   const std::function<Status(Taken &)> &accept, Taken &out) override;
    std::unique_ptr<EntryWatch> watch(const QueueName &queue, const std::string &, const Take &,
                                      bool, Status &st) override {
        return listenFor(listeners_, queue, role_, st);
    }
    Status list(const std::string &profile, std::vector<QueueListing> &out) override;
    Status browse(const QueueName &queue, const std::string &profile, const Browse &spec,
                  std::vector<Taken> &out) override;

  private:
    // Rolls back, on every way out of a request, the transaction it did not commit.
    struct Ending {
        PgConnection &conn;
        ~Ending() {
            if (conn.connected() && PQtransactionStatus(conn.get()) != PQTRANS_IDLE)
                conn.exec("ROLLBACK", "rolling back");
        }
    };

    // Connects when there is no connection and checks the schema of a new one.
    Status ready();
    Status run(const Statement &stmt, const PgParams &params, PgResult &res, const char *what);
    // A function's return code in column 0 of its result, as a status.
    Status answer(const PgResult &res, const QueueName &queue) const;
    // The receipt under which a receive takes its entry.
    struct Receipt {
        std::string client;
        long long token;
    };
    // After a receive whose connection dropped while the host may have taken
    // the entry: connects again and asks the receipt; when it was taken, the
    // entry into out (null: the caller has it already); else st, the status
    // that says the connection was lost.
    Status recovered(const Receipt &receipt, Status st, Taken *out);

    PgConnection conn_;
    std::shared_ptr<ListenerPool> listeners_;
    bool verified_ = false; // the schema of this connection was checked
    std::string role_;
    std::string client_;     // this connection's client id, for receipts
    long long receives_ = 0; // the receives numbered on this connection
};

Status PgStore::ready() {
    if (!conn_.connected()) {
        verified_ = false;
        if (Status st = conn_.connect(); !st.ok())
            return st;
        client_ = newClientId();
        receives_ = 0;
    }
    if (verified_)
        return {};
    PgResult res;
    if (Status st = conn_.run(kHello.sql, PgParams().text(std::to_string(ZOVDQ_BUSY_LIMIT) + "s"),
                              res, "reading the schema version", kHello.name);
        !st.ok())
        return st;
    if (Status st = schemaVersionOk(conn_.host(), res.int32(0), false); !st.ok())
        return st;
    role_ = res.bytes(1);
    verified_ = true;
    return {};
}

Status PgStore::open(std::string &profile) {
    Status st = ready();
    if (st.ok())
        profile = profileOf(role_);
    return st;
}

Status PgStore::run(const Statement &stmt, const PgParams &params, PgResult &res,
                    const char *what) {
    if (Status st = ready(); !st.ok())
        return st;
    return conn_.run(stmt.sql, params, res, what, stmt.name);
}

Status PgStore::answer(const PgResult &res, const QueueName &queue) const {
    int16_t rc = res.int16(0);
    return rc == 0 ? Status{} : refusal(rc, queue, role_);
}

PgParams queueParams(const QueueName &queue) {
    PgParams params;
    params.text(queue.library).text(queue.name);
    return params;
}

Status PgStore::create(const QueueName &queue, const QueueAttrs &attrs) {
    PgParams params = queueParams(queue);
    params.number(attrs.maxLength)
        .number(attrs.sequence)
        .number(attrs.keyLength)
        .flag(attrs.force)
        .number(attrs.authority)
        .flag(attrs.senderId)
        .bytes(attrs.description);
    PgResult res;
    if (Status st = run(kCreate, params, res, "creating the data queue"); !st.ok())
        return st;
    return answer(res, queue);
}

Status PgStore::clear(const QueueName &queue, const std::string &) {
    PgResult res;
    if (Status st = run(kClear, queueParams(queue), res, "clearing the data queue"); !st.ok())
        return st;
    return answer(res, queue);
}

Status PgStore::remove(const QueueName &queue, const std::string &) {
    PgResult res;
    if (Status st = run(kDelete, queueParams(queue), res, "deleting the data queue"); !st.ok())
        return st;
    return answer(res, queue);
}

// The host checks USE, and tells what the caller may do with a queue it may
// query; a request that needs more (a receive request needs CHANGE) is
// refused here before it waits, and checked by the host again when it comes.
Status PgStore::check(const QueueName &queue, const std::string &, Right right, Kind kind,
                      QueueAttrs &out) {
    PgParams params = queueParams(queue);
    params.number(kindCode(kind));
    PgResult res;
    if (Status st = run(kCheck, params, res, "reading the data queue"); !st.ok())
        return st;
    int16_t rc = res.int16(0);
    if ((rc == 0 || rc == ZOVDQ_RC_NOT_KEYED || rc == ZOVDQ_RC_KEYED) &&
        res.int16(1) < rightCode(right))
        rc = ZOVDQ_RC_NOT_AUTHORIZED;
    if (rc != 0)
        return refusal(rc, queue, role_);
    out.maxLength = static_cast<uint32_t>(res.int32(2));
    out.sequence = res.int16(3);
    out.keyLength = res.int16(4);
    out.force = res.boolean(5);
    out.authority = res.int16(6);
    out.senderId = res.boolean(7);
    out.description = res.bytes(8);
    out.owner.clear(); // the host keeps it to itself
    return {};
}

Status PgStore::send(const QueueName &queue, const std::string &, const NewEntry &entry) {
    PgParams params = queueParams(queue);
    params.flag(entry.keyed);
    if (entry.keyed)
        params.bytes(entry.key);
    else
        params.null();
    params.bytes(entry.data);
    if (entry.sender)
        params.bytes(std::string_view(entry.sender->data(), entry.sender->size()));
    else
        params.null();
    PgResult res;
    if (Status st = run(kSend, params, res, "storing the entry"); !st.ok())
        return st;
    int16_t rc = res.int16(0);
    if (rc == ZOVDQ_RC_ENTRY_TOO_LONG)
        return entryTooLong(entry.data.size(), static_cast<uint32_t>(res.int32(1)), queue);
    if (rc == ZOVDQ_RC_BAD_KEY)
        return wrongKeyLength(false, entry.key.size(), res.int16(2), queue);
    return answer(res, queue);
}

Status PgStore::recovered(const Receipt &receipt, Status st, Taken *out) {
    conn_.drop();
    PgResult res;
    if (!run(kReceipt, PgParams().text(receipt.client).number(receipt.token), res,
             "asking whether the receive took its entry")
             .ok())
        return status(ZOVDQ_RC_CONNECTION_LOST,
                      "Host " + conn_.host() +
                          ": connection lost while taking the entry, and not back to tell "
                          "whether it was taken; the next call connects again.");
    if (!res.boolean(0))
        return st; // the entry stayed on the queue
    if (out) {
        out->length = static_cast<uint32_t>(res.int32(1));
        readEntry(res, 0, *out);
    }
    return {};
}

Status PgStore::receive(const QueueName &queue, const std::string &, const Take &spec,
                        const std::function<Status(Taken &)> &accept, Taken &out) {
    if (Status st = ready(); !st.ok())
        return st;
    Ending end{conn_};
    Receipt receipt{client_, ++receives_};
    PgParams params = queueParams(queue);
    params.flag(spec.keyed).number(static_cast<int>(spec.order));
    if (spec.keyed)
        params.bytes(spec.key);
    else
        params.null();
    params.number(spec.room).text(receipt.client).number(receipt.token);
    PgResult res;
    // Taken in one call, committed at once, when the caller takes any entry;
    // else in a transaction left open for the caller to look at the entry.
    Status st = accept ? conn_.runBegun(kTake.sql, params, res, "taking the entry", kTake.name)
                       : conn_.run(kTake.sql, params, res, "taking the entry", kTake.name);
    if (st.rc == ZOVDQ_RC_CONNECTION_LOST && !accept)
        return recovered(receipt, st, &out);
    if (!st.ok())
        return st; // in a transaction: nothing was committed
    int16_t rc = res.int16(0);
    if (rc == ZOVDQ_RC_BAD_KEY)
        return wrongKeyLength(true, spec.key.size(), res.int16(5), queue);
    if (rc == ZOVDQ_RC_ROOM_TOO_SMALL) {
        out.length = static_cast<uint32_t>(res.int32(1));
        return roomTooSmall(out.length, spec.room, queue);
    }
    if (rc != 0)
        return answer(res, queue);
    out.length = static_cast<uint32_t>(res.int32(1));
    readEntry(res, 0, out);
    if (!accept)
        return {};
    if (st = accept(out); !st.ok())
        return st;
    st = conn_.exec("COMMIT", "committing the receive");
    return st.rc == ZOVDQ_RC_CONNECTION_LOST ? recovered(receipt, st, nullptr) : st;
}

Status PgStore::list(const std::string &, std::vector<QueueListing> &out) {
    PgResult res;
    if (Status st = run(kList, PgParams(), res, "listing the data queues"); !st.ok())
        return st;
    for (int row = 0; row < res.rows(); ++row) {
        QueueListing q;
        q.name.library = res.bytes(0, row);
        q.name.name = res.bytes(1, row);
        q.attrs.maxLength = static_cast<uint32_t>(res.int32(2, row));
        q.attrs.sequence = res.int16(3, row);
        q.attrs.keyLength = res.int16(4, row);
        q.attrs.force = res.boolean(5, row);
        q.attrs.authority = res.int16(6, row);
        q.attrs.senderId = res.boolean(7, row);
        q.attrs.description = res.bytes(8, row);
        // As the host stamps it on the entries the owner sends.
        q.attrs.owner = profileOf(res.bytes(9, row));
        q.entries = static_cast<uint64_t>(res.int64(10, row));
        out.push_back(std::move(q));
    }
    return {};
}

Status PgStore::browse(const QueueName &queue, const std::string &, const Browse &spec,
                       std::vector<Taken> &out) {
    PgParams params = queueParams(queue);
    params.flag(spec.byKey).number(static_cast<int>(spec.order));
    if (spec.byKey)
        params.bytes(spec.key);
    else
        params.null();
    params.number(spec.limit);
    PgResult res;
    if (Status st = run(kBrowse, params, res, "browsing the data queue"); !st.ok())
        return st;
    if (res.rows() > 0 && res.int16(0) != 0) {
        if (res.int16(0) == ZOVDQ_RC_BAD_KEY)
            return wrongKeyLength(true, spec.key.size(), res.int16(1), queue);
        return answer(res, queue);
    }
    for (int row = 0; row < res.rows(); ++row) {
        Taken e;
        readEntry(res, row, e);
        e.length = static_cast<uint32_t>(e.data.size());
        e.sentAt = res.isNull(5, row) ? -1 : res.int64(5, row);
        out.push_back(std::move(e));
    }
    return {};
}

} // namespace

std::unique_ptr<Store> openPostgresStore(const std::string &conninfo, const std::string &system,
                                         std::string &profile, Status &st) {
    auto store = std::make_unique<PgStore>(conninfo, system);
    st = store->open(profile);
    if (!st.ok())
        return nullptr;
    return store;
}

} // namespace zovdq
