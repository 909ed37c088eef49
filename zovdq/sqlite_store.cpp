// sqlite_store.cpp: the embedded host, one SQLite database per system.
//
// Every request is one transaction; writers begin with BEGIN IMMEDIATE so
// concurrent processes queue on the write lock (busy_timeout) instead of
// failing half-way. The database runs in WAL mode: a commit is on disk for
// every other process at once and survives any process being killed;
// synchronous=FULL (fsync at commit) is switched on for forced queues.
#include "zovdq/store.h"

#include "zovdq/waiter.h"
#include "zovdq/zovdq.h"

#include <sqlite3.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <thread>
#include <unistd.h>
#include <unordered_map>

namespace zovdq {
namespace {

constexpr int kBusyTimeoutMs = 10000;
constexpr int kSchemaVersion = 1;

const char *const kSchema = R"sql(
CREATE TABLE IF NOT EXISTS queues(
  id INTEGER PRIMARY KEY,
  library TEXT NOT NULL,
  name TEXT NOT NULL,
  max_length INTEGER NOT NULL,
  sequence INTEGER NOT NULL,
  key_length INTEGER NOT NULL,
  force INTEGER NOT NULL,
  authority INTEGER NOT NULL,
  sender_id INTEGER NOT NULL,
  description TEXT NOT NULL,
  owner TEXT NOT NULL,
  UNIQUE(library, name));
CREATE TABLE IF NOT EXISTS entries(
  id INTEGER PRIMARY KEY,
  queue_id INTEGER NOT NULL,
  key BLOB,
  data BLOB NOT NULL,
  sender BLOB);
CREATE INDEX IF NOT EXISTS entries_by_queue ON entries(queue_id, key);
)sql";

enum Stmt {
    kBegin,
    kBeginImmediate,
    kCommit,
    kRollback,
    kFindQueue,
    kInsertQueue,
    kDeleteQueue,
    kDeleteEntries,
    kInsertEntry,
    kFirstFifo,
    kFirstLifo,
    kKeyEq,
    kKeyNe,
    kKeyLt,
    kKeyLe,
    kKeyGt,
    kKeyGe,
    kDeleteEntry,
    kStmtCount
};

#define ENTRY_COLUMNS "SELECT id, data, sender, key FROM entries "
const char *const kSql[kStmtCount] = {
    "BEGIN",
    "BEGIN IMMEDIATE",
    "COMMIT",
    "ROLLBACK",
    "SELECT id, max_length, sequence, key_length, force, authority, sender_id, description, "
    "owner FROM queues WHERE library = ?1 AND name = ?2",
    "INSERT INTO queues(library, name, max_length, sequence, key_length, force, authority, "
    "sender_id, description, owner) VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)",
    "DELETE FROM queues WHERE id = ?1",
    "DELETE FROM entries WHERE queue_id = ?1",
    "INSERT INTO entries(queue_id, key, data, sender) VALUES(?1, ?2, ?3, ?4)",
    ENTRY_COLUMNS "WHERE queue_id = ?1 AND key IS NULL ORDER BY id LIMIT 1",
    ENTRY_COLUMNS "WHERE queue_id = ?1 AND key IS NULL ORDER BY id DESC LIMIT 1",
    ENTRY_COLUMNS "WHERE queue_id = ?1 AND key = ?2 ORDER BY key, id LIMIT 1",
    ENTRY_COLUMNS "WHERE queue_id = ?1 AND key <> ?2 ORDER BY key, id LIMIT 1",
    ENTRY_COLUMNS "WHERE queue_id = ?1 AND key < ?2 ORDER BY key, id LIMIT 1",
    ENTRY_COLUMNS "WHERE queue_id = ?1 AND key <= ?2 ORDER BY key, id LIMIT 1",
    ENTRY_COLUMNS "WHERE queue_id = ?1 AND key > ?2 ORDER BY key, id LIMIT 1",
    ENTRY_COLUMNS "WHERE queue_id = ?1 AND key >= ?2 ORDER BY key, id LIMIT 1",
    "DELETE FROM entries WHERE id = ?1",
};
#undef ENTRY_COLUMNS

// Resets a statement when the step that used it is done.
class Use {
  public:
    explicit Use(sqlite3_stmt *stmt) : stmt_(stmt) {}
    ~Use() {
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
    }
    Use(const Use &) = delete;
    Use &operator=(const Use &) = delete;
    sqlite3_stmt *operator*() const { return stmt_; }

  private:
    sqlite3_stmt *stmt_;
};

void bindText(sqlite3_stmt *stmt, int index, std::string_view text) {
    sqlite3_bind_text(stmt, index, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
}

void bindBlob(sqlite3_stmt *stmt, int index, std::string_view bytes) {
    // A zero-length blob, not NULL, for an empty entry.
    static const char empty = 0;
    sqlite3_bind_blob(stmt, index, bytes.empty() ? &empty : bytes.data(),
                      static_cast<int>(bytes.size()), SQLITE_STATIC);
}

std::string columnBytes(sqlite3_stmt *stmt, int column) {
    const void *p = sqlite3_column_blob(stmt, column);
    int n = sqlite3_column_bytes(stmt, column);
    return p && n > 0 ? std::string(static_cast<const char *>(p), static_cast<std::size_t>(n))
                      : std::string();
}

class SqliteStore final : public Store {
  public:
    explicit SqliteStore(std::string path) : path_(std::move(path)) {}
    ~SqliteStore() override {
        for (sqlite3_stmt *stmt : stmts_)
            sqlite3_finalize(stmt);
        sqlite3_close_v2(db_);
        if (notifyFd_ >= 0)
            ::close(notifyFd_);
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

  private:
    // Rolls back, on every way out of a request (an exception included), the
    // transaction it did not commit: one left open would hold the write lock
    // from every other process. After a commit there is nothing to roll back.
    struct Ending {
        SqliteStore &store;
        ~Ending() { store.rollback(); }
    };

    Status error(const char *what) const;
    Status exec(Stmt which);
    Status begin(bool write, bool force);
    void rollback() noexcept;
    Status commit();
    // Looks the queue up inside a transaction: rc QUEUE_NOT_FOUND when absent.
    Status find(const QueueName &queue, QueueAttrs &attrs, sqlite3_int64 &id);
    // A write transaction on an existing queue that grants the right, with
    // the synchronous level that the queue's force asks for.
    Status beginOn(const QueueName &queue, const std::string &profile, Right right, Kind kind,
                   QueueAttrs &attrs, sqlite3_int64 &id);

    std::string path_;
    sqlite3 *db_ = nullptr;
    sqlite3_stmt *stmts_[kStmtCount] = {};
    // Written after every committed send: waiting receives watch it, and
    // look only once the entry is there for every reader.
    void notify();
    Stmt entryStatement(const Take &spec, const QueueAttrs &attrs) const;

    int notifyFd_ = -1;
    bool full_ = false;
    std::unordered_map<std::string, bool> forced_; // last force seen per queue
};

Status SqliteStore::error(const char *what) const {
    int code = db_ ? sqlite3_errcode(db_) : SQLITE_CANTOPEN;
    std::string text = std::string("Store ") + path_ + ": " + what + ": " +
                       (db_ ? sqlite3_errmsg(db_) : "cannot open") + ".";
    if (code == SQLITE_BUSY || code == SQLITE_LOCKED)
        return status(ZOVDQ_RC_STORE_BUSY, text);
    if (code == SQLITE_NOMEM)
        return status(ZOVDQ_RC_NO_MEMORY, text);
    return status(ZOVDQ_RC_STORE_ERROR, text);
}

Status SqliteStore::exec(Stmt which) {
    Use use(stmts_[which]);
    int rc = sqlite3_step(*use);
    if (rc != SQLITE_DONE && rc != SQLITE_ROW)
        return error(kSql[which]);
    return {};
}

Status SqliteStore::begin(bool write, bool force) {
    if (write && force != full_) {
        // A pragma acts when it is compiled, so it cannot be a cached statement.
        if (sqlite3_exec(db_, force ? "PRAGMA synchronous=FULL" : "PRAGMA synchronous=NORMAL",
                         nullptr, nullptr, nullptr) != SQLITE_OK)
            return error("setting the force level");
        full_ = force;
    }
    return exec(write ? kBeginImmediate : kBegin);
}

void SqliteStore::rollback() noexcept {
    if (!sqlite3_get_autocommit(db_)) {
        sqlite3_step(stmts_[kRollback]);
        sqlite3_reset(stmts_[kRollback]);
    }
}

Status SqliteStore::commit() {
    Status st = exec(kCommit);
    if (!st.ok())
        rollback();
    return st;
}

Status SqliteStore::find(const QueueName &queue, QueueAttrs &attrs, sqlite3_int64 &id) {
    Use use(stmts_[kFindQueue]);
    bindText(*use, 1, queue.library);
    bindText(*use, 2, queue.name);
    int rc = sqlite3_step(*use);
    if (rc == SQLITE_DONE)
        return status(ZOVDQ_RC_QUEUE_NOT_FOUND, "Data queue " + queue.text() + " not found.");
    if (rc != SQLITE_ROW)
        return error("reading the data queue");
    id = sqlite3_column_int64(*use, 0);
    attrs.maxLength = static_cast<uint32_t>(sqlite3_column_int64(*use, 1));
    attrs.sequence = static_cast<int16_t>(sqlite3_column_int(*use, 2));
    attrs.keyLength = static_cast<int16_t>(sqlite3_column_int(*use, 3));
    attrs.force = sqlite3_column_int(*use, 4) != 0;
    attrs.authority = static_cast<int16_t>(sqlite3_column_int(*use, 5));
    attrs.senderId = sqlite3_column_int(*use, 6) != 0;
    attrs.description = columnBytes(*use, 7);
    attrs.owner = columnBytes(*use, 8);
    return {};
}

Status SqliteStore::beginOn(const QueueName &queue, const std::string &profile, Right right,
                            Kind kind, QueueAttrs &attrs, sqlite3_int64 &id) {
    std::string name = queue.text();
    auto known = forced_.find(name);
    bool force = known != forced_.end() && known->second;
    for (int attempt = 0;; ++attempt) {
        if (Status st = begin(true, force); !st.ok())
            return st;
        Status st = find(queue, attrs, id);
        if (st.ok())
            st = checkAccess(queue, attrs, profile, right, kind);
        if (!st.ok()) {
            rollback();
            return st;
        }
        forced_[name] = attrs.force;
        // The level cannot change inside a transaction: begin again at FULL.
        if (attrs.force && !full_ && attempt == 0) {
            rollback();
            force = true;
            continue;
        }
        return {};
    }
}

Status SqliteStore::open() {
    int fd = ::open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return status(ZOVDQ_RC_STORE_ERROR,
                      "Store " + path_ + " cannot be opened: " + std::strerror(errno) + ".");
    ::close(fd);
    notifyFd_ = ::open((path_ + ".notify").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (notifyFd_ < 0)
        return status(ZOVDQ_RC_STORE_ERROR,
                      "Store " + path_ + ".notify cannot be opened: " + std::strerror(errno) + ".");
    int rc =
        sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK)
        return error("opening");
    if (sqlite3_db_readonly(db_, "main") == 1)
        return status(ZOVDQ_RC_STORE_ERROR, "Store " + path_ + " cannot be written.");
    sqlite3_busy_timeout(db_, kBusyTimeoutMs);
    sqlite3_extended_result_codes(db_, 0);
    // Turning WAL on needs a moment alone with a new database; other
    // processes opening it at the same time make it busy for that moment.
    for (int tries = 0;; ++tries) {
        rc = sqlite3_exec(db_, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
        if (rc != SQLITE_BUSY || tries == 200)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (rc != SQLITE_OK)
        return error("opening");
    int persist = 1; // keep the WAL file, which waiting receives watch
    sqlite3_file_control(db_, "main", SQLITE_FCNTL_PERSIST_WAL, &persist);
    if (sqlite3_exec(db_, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr) != SQLITE_OK)
        return error("opening");
    if (sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK)
        return error("opening");
    int version = -1;
    sqlite3_exec(
        db_, "PRAGMA user_version",
        [](void *out, int, char **values, char **) {
            *static_cast<int *>(out) = values[0] ? std::atoi(values[0]) : 0;
            return 0;
        },
        &version, nullptr);
    if (version > kSchemaVersion) {
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        return status(ZOVDQ_RC_STORE_ERROR,
                      "Store " + path_ + " was written by a newer version of the library.");
    }
    if (version < 0 || sqlite3_exec(db_, kSchema, nullptr, nullptr, nullptr) != SQLITE_OK ||
        sqlite3_exec(db_, "PRAGMA user_version=1", nullptr, nullptr, nullptr) != SQLITE_OK ||
        sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
        Status st = error("setting up");
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        return st;
    }
    for (int i = 0; i < kStmtCount; ++i)
        if (sqlite3_prepare_v3(db_, kSql[i], -1, SQLITE_PREPARE_PERSISTENT, &stmts_[i], nullptr) !=
            SQLITE_OK)
            return error("preparing");
    return {};
}

Status SqliteStore::create(const QueueName &queue, const QueueAttrs &attrs) {
    Ending end{*this};
    if (Status st = begin(true, attrs.force); !st.ok())
        return st;
    QueueAttrs existing;
    sqlite3_int64 id = 0;
    Status st = find(queue, existing, id);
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
    return commit();
}

Status SqliteStore::clear(const QueueName &queue, const std::string &profile) {
    Ending end{*this};
    QueueAttrs attrs;
    sqlite3_int64 id = 0;
    if (Status st = beginOn(queue, profile, Right::Change, Kind::Any, attrs, id); !st.ok())
        return st;
    Use use(stmts_[kDeleteEntries]);
    sqlite3_bind_int64(*use, 1, id);
    if (sqlite3_step(*use) != SQLITE_DONE)
        return error("clearing the data queue");
    return commit();
}

Status SqliteStore::remove(const QueueName &queue, const std::string &profile) {
    Ending end{*this};
    QueueAttrs attrs;
    sqlite3_int64 id = 0;
    if (Status st = beginOn(queue, profile, Right::All, Kind::Any, attrs, id); !st.ok())
        return st;
    for (Stmt which : {kDeleteEntries, kDeleteQueue}) {
        Use use(stmts_[which]);
        sqlite3_bind_int64(*use, 1, id);
        if (sqlite3_step(*use) != SQLITE_DONE)
            return error("deleting the data queue");
    }
    forced_.erase(queue.text());
    return commit();
}

Status SqliteStore::check(const QueueName &queue, const std::string &profile, Right right,
                          Kind kind, QueueAttrs &out) {
    Ending end{*this};
    if (Status st = begin(false, false); !st.ok())
        return st;
    sqlite3_int64 id = 0;
    Status st = find(queue, out, id);
    if (st.ok())
        st = checkAccess(queue, out, profile, right, kind);
    return st;
}

Status SqliteStore::send(const QueueName &queue, const std::string &profile,
                         const NewEntry &entry) {
    Ending end{*this};
    QueueAttrs attrs;
    sqlite3_int64 id = 0;
    Kind kind = entry.keyed ? Kind::Keyed : Kind::Plain;
    if (Status st = beginOn(queue, profile, Right::Change, kind, attrs, id); !st.ok())
        return st;
    Status st;
    if (entry.data.size() > attrs.maxLength)
        st = status(ZOVDQ_RC_ENTRY_TOO_LONG, "Entry of " + std::to_string(entry.data.size()) +
                                                 " bytes is longer than the maximum of " +
                                                 std::to_string(attrs.maxLength) +
                                                 " of data queue " + queue.text() + ".");
    else if (entry.keyed && entry.key.size() != static_cast<std::size_t>(attrs.keyLength))
        st = status(ZOVDQ_RC_BAD_KEY, "Key of " + std::to_string(entry.key.size()) +
                                          " bytes does not have the key length " +
                                          std::to_string(attrs.keyLength) + " of data queue " +
                                          queue.text() + ".");
    if (!st.ok())
        return st;
    {
        Use use(stmts_[kInsertEntry]);
        sqlite3_bind_int64(*use, 1, id);
        if (entry.keyed)
            bindBlob(*use, 2, entry.key);
        bindBlob(*use, 3, entry.data);
        if (attrs.senderId && entry.sender)
            bindBlob(*use, 4, std::string_view(entry.sender->data(), entry.sender->size()));
        if (sqlite3_step(*use) != SQLITE_DONE)
            return error("storing the entry");
    }
    st = commit();
    if (st.ok())
        notify();
    return st;
}

void SqliteStore::notify() {
    const char one = 1;
    if (::pwrite(notifyFd_, &one, 1, 0) < 0) {
        // Waiting receives then wake on the WAL file or at their time; no entry is lost.
    }
}

Stmt SqliteStore::entryStatement(const Take &spec, const QueueAttrs &attrs) const {
    if (spec.keyed)
        return static_cast<Stmt>(kKeyEq + static_cast<int>(spec.order));
    return attrs.sequence == ZOVDQ_SEQ_LIFO ? kFirstLifo : kFirstFifo;
}

namespace {

// For now every committed send of the store wakes every watch.
class SqliteWatch final : public EntryWatch {
  public:
    explicit SqliteWatch(ChangeWatch &changes) : changes_(changes) {}
    Woke wait(std::chrono::steady_clock::time_point deadline, bool forever,
              const StopSignal &stop) override {
        switch (changes_.wait(deadline, forever, stop)) {
        case ChangeWatch::Woke::Stopped: return Woke::Stopped;
        case ChangeWatch::Woke::TimedOut: return Woke::TimedOut;
        default: return Woke::Maybe;
        }
    }

  private:
    ChangeWatch &changes_;
};

} // namespace

std::unique_ptr<EntryWatch> SqliteStore::watch(const QueueName &, const Take &, Status &) {
    return std::make_unique<SqliteWatch>(
        ChangeWatch::forThisThread({path_ + ".notify", path_ + "-wal"}));
}

Status SqliteStore::receive(const QueueName &queue, const std::string &profile, const Take &spec,
                            const std::function<Status(Taken &)> &accept, Taken &out) {
    Ending end{*this};
    QueueAttrs attrs;
    sqlite3_int64 id = 0;
    Kind kind = spec.keyed ? Kind::Keyed : Kind::Plain;
    if (Status st = beginOn(queue, profile, Right::Change, kind, attrs, id); !st.ok())
        return st;
    if (spec.keyed && spec.key.size() != static_cast<std::size_t>(attrs.keyLength))
        return status(ZOVDQ_RC_BAD_KEY, "Search key of " + std::to_string(spec.key.size()) +
                                            " bytes does not have the key length " +
                                            std::to_string(attrs.keyLength) + " of data queue " +
                                            queue.text() + ".");
    Stmt which = entryStatement(spec, attrs);
    Status st;
    sqlite3_int64 entryId = 0;
    {
        Use use(stmts_[which]);
        sqlite3_bind_int64(*use, 1, id);
        if (spec.keyed)
            bindBlob(*use, 2, spec.key);
        int rc = sqlite3_step(*use);
        if (rc == SQLITE_DONE)
            return status(ZOVDQ_RC_NO_ENTRY,
                          "No entry received from data queue " + queue.text() + ".");
        if (rc != SQLITE_ROW)
            return error("reading the entry");
        entryId = sqlite3_column_int64(*use, 0);
        const void *data = sqlite3_column_blob(*use, 1);
        out.length = static_cast<uint32_t>(sqlite3_column_bytes(*use, 1));
        if (out.length > spec.room)
            return status(ZOVDQ_RC_ROOM_TOO_SMALL,
                          "Entry of " + std::to_string(out.length) +
                              " bytes does not fit in the room of " + std::to_string(spec.room) +
                              " bytes; it stays on data queue " + queue.text() + ".");
        out.data.assign(static_cast<const char *>(data), data ? out.length : 0);
        std::string sender = columnBytes(*use, 2);
        out.hasSender = sender.size() == out.sender.size();
        if (out.hasSender)
            std::memcpy(out.sender.data(), sender.data(), sender.size());
        out.key = columnBytes(*use, 3);
    }
    if (st = accept(out); !st.ok())
        return st;
    {
        Use use(stmts_[kDeleteEntry]);
        sqlite3_bind_int64(*use, 1, entryId);
        if (sqlite3_step(*use) != SQLITE_DONE)
            return error("removing the entry");
    }
    return commit();
}

} // namespace

std::unique_ptr<Store> openSqliteStore(const std::string &path, Status &st) {
    auto store = std::make_unique<SqliteStore>(path);
    st = store->open();
    if (!st.ok())
        return nullptr;
    return store;
}

} // namespace zovdq
