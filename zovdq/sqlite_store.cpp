// sqlite_store.cpp: the embedded host, one SQLite database per system.
//
// Every request is one transaction. A write transaction first takes the
// store's fair write lock (store_lock.h), then BEGIN IMMEDIATE, which then
// finds SQLite's own lock free; reads (a query, a receive that looks after a
// wake) take no write lock at all. The database runs in WAL mode: a commit is
// on disk for every other process at once and survives any process being
// killed; synchronous=FULL (fsync at commit) is switched on for forced queues
// only, and checkpoints run beside the requests (checkpointer.h). The schema
// is set up once, when the store is made; a store of a newer schema version
// is refused. Beside the database: <store>-lock, <store>-wake/ (waiter.h),
// <store>-reserve (store_files.h) and SQLite's -wal and -shm, none of them
// opened through a symbolic link.
#include "zovdq/store.h"

#include "zovdq/checkpointer.h"
#include "zovdq/store_files.h"
#include "zovdq/store_lock.h"
#include "zovdq/waiter.h"
#include "zovdq/zovdq.h"

#include <sqlite3.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>

namespace zovdq {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int kBusyLimitSeconds = ZOVDQ_BUSY_LIMIT;
// 2: entries keep the time they were sent (sent_at, milliseconds since 1970
// UTC); a store of version 1 gains the column, NULL for its older entries.
constexpr int kSchemaVersion = 2;
// With this much room left, sends look at the room only every kPlentySends:
// more than those sends (at most ZOVDQ_MAX_ENTRY_LIMIT each) and the log's
// bound can take.
constexpr long long kPlentyBytes = 1ll << 30;
constexpr int kPlentySends = 64;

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
  sender BLOB,
  sent_at INTEGER);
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
    kListQueues,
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
    "INSERT INTO entries(queue_id, key, data, sender, sent_at) VALUES(?1, ?2, ?3, ?4, ?5)",
    ENTRY_COLUMNS "WHERE queue_id = ?1 AND key IS NULL ORDER BY id LIMIT 1",
    ENTRY_COLUMNS "WHERE queue_id = ?1 AND key IS NULL ORDER BY id DESC LIMIT 1",
    ENTRY_COLUMNS "WHERE queue_id = ?1 AND key = ?2 ORDER BY key, id LIMIT 1",
    ENTRY_COLUMNS "WHERE queue_id = ?1 AND key <> ?2 ORDER BY key, id LIMIT 1",
    ENTRY_COLUMNS "WHERE queue_id = ?1 AND key < ?2 ORDER BY key, id LIMIT 1",
    ENTRY_COLUMNS "WHERE queue_id = ?1 AND key <= ?2 ORDER BY key, id LIMIT 1",
    ENTRY_COLUMNS "WHERE queue_id = ?1 AND key > ?2 ORDER BY key, id LIMIT 1",
    ENTRY_COLUMNS "WHERE queue_id = ?1 AND key >= ?2 ORDER BY key, id LIMIT 1",
    "DELETE FROM entries WHERE id = ?1",
    "SELECT library, name, max_length, sequence, key_length, force, authority, sender_id, "
    "description, owner, (SELECT count(*) FROM entries WHERE queue_id = queues.id) "
    "FROM queues ORDER BY library, name",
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

// The attributes in the columns from `first` on: max_length, sequence,
// key_length, force, authority, sender_id, description, owner.
void readAttrs(sqlite3_stmt *stmt, int first, QueueAttrs &attrs) {
    attrs.maxLength = static_cast<uint32_t>(sqlite3_column_int64(stmt, first));
    attrs.sequence = static_cast<int16_t>(sqlite3_column_int(stmt, first + 1));
    attrs.keyLength = static_cast<int16_t>(sqlite3_column_int(stmt, first + 2));
    attrs.force = sqlite3_column_int(stmt, first + 3) != 0;
    attrs.authority = static_cast<int16_t>(sqlite3_column_int(stmt, first + 4));
    attrs.senderId = sqlite3_column_int(stmt, first + 5) != 0;
    attrs.description = columnBytes(stmt, first + 6);
    attrs.owner = columnBytes(stmt, first + 7);
}

int64_t nowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

class SqliteStore final : public Store {
  public:
    explicit SqliteStore(std::string path) : path_(std::move(path)), wake_(path_ + "-wake") {}
    ~SqliteStore() override {
        checkpointer_.reset();
        for (sqlite3_stmt *stmt : stmts_)
            sqlite3_finalize(stmt);
        sqlite3_close_v2(db_);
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
    Status list(const std::string &profile, std::vector<QueueListing> &out) override;
    Status browse(const QueueName &queue, const std::string &profile, const Browse &spec,
                  std::vector<Taken> &out) override;

  private:
    // Rolls back, on every way out of a request (an exception included), the
    // transaction it did not commit: one left open would hold the write lock
    // from every other process. After a commit there is nothing to roll back.
    struct Ending {
        SqliteStore &store;
        ~Ending() { store.rollback(); }
    };
    // How long a write may wait for the write lock.
    struct Limit {
        Clock::time_point deadline;
        bool forever = false;
        static Limit busy() { return {Clock::now() + std::chrono::seconds(kBusyLimitSeconds)}; }
        static Limit of(const Take &spec) {
            return spec.deadline == Clock::time_point{} ? busy()
                                                        : Limit{spec.deadline, spec.forever};
        }
    };

    Status error(const char *what) const;
    Status exec(Stmt which);
    // A transaction: a write one takes the write lock first, within limit.
    Status begin(WriteLocked *write, const Limit &limit, bool force);
    void rollback() noexcept;
    Status commit();
    Status setUp();
    // Looks the queue up inside a transaction: rc QUEUE_NOT_FOUND when absent.
    Status find(const QueueName &queue, QueueAttrs &attrs, sqlite3_int64 &id);
    // A transaction on an existing queue that grants the right, with the
    // synchronous level that the queue's force asks for (write) or none.
    Status beginOn(WriteLocked *write, const Limit &limit, const QueueName &queue,
                   const std::string &profile, Right right, Kind kind, QueueAttrs &attrs,
                   sqlite3_int64 &id);
    Stmt entryStatement(const Take &spec, const QueueAttrs &attrs) const;
    // The next entry that spec selects: rc NO_ENTRY when there is none.
    Status selectEntry(const QueueName &queue, const Take &spec, const QueueAttrs &attrs,
                       sqlite3_int64 id, Taken *out, sqlite3_int64 &entryId);
    Status sendOnce(const QueueName &queue, const std::string &profile, const NewEntry &entry);
    // Whether a send may store: the reserve in place and room for the log.
    Status roomToSend();
    // One transaction on an existing queue that grants the right: a write
    // one, within limit, or a read one when limit is null. body(attrs, id)
    // does the work; a write commits when it succeeds.
    template <typename F>
    Status onQueue(const Limit *limit, const QueueName &queue, const std::string &profile,
                   Right right, Kind kind, F &&body) {
        WriteLocked write(*lock_);
        Ending end{*this}; // rolls back before the write lock is let go
        QueueAttrs attrs;
        sqlite3_int64 id = 0;
        Status st = beginOn(limit ? &write : nullptr, limit ? *limit : Limit{}, queue, profile,
                            right, kind, attrs, id);
        if (st.ok())
            st = body(static_cast<const QueueAttrs &>(attrs), id);
        if (st.ok() && limit)
            st = commit();
        return st;
    }
    // Runs a request that empties the store (drain) or fills it. On a full
    // disk a drain lets the reserve go; either then gets back what it can
    // (reclaim) and runs once more. While the reserve is gone, each drain
    // gets the room it freed back, so that the reserve, and sends, return.
    template <typename F> Status withRoom(bool drain, F &&request) {
        Status st = request();
        if (st.rc == ZOVDQ_RC_STORE_FULL) {
            if (drain)
                reserve_.release();
            reclaim();
            st = request();
        } else if (drain && st.ok() && !reserve_.ready()) {
            reclaim();
            reserve_.ready();
        }
        return st;
    }
    // Frees the database's empty pages and checkpoints the log away, which
    // gives their room back to the disk. On a full disk only.
    void reclaim();
    static int onCommit(void *self, sqlite3 *, const char *, int frames);

    std::string path_;
    sqlite3 *db_ = nullptr;
    sqlite3_stmt *stmts_[kStmtCount] = {};
    std::unique_ptr<StoreLock> lock_;
    std::unique_ptr<Checkpointer> checkpointer_;
    WakeFiles wake_;
    Reserve reserve_;
    bool full_ = false;                             // synchronous=FULL now
    std::unordered_map<std::string, bool> forced_;  // last force seen per queue
    std::unordered_map<std::string, bool> emptied_; // the last receive found none
    int plentySends_ = 0;                           // sends left before the room is looked at again
};

// Runs the requests on queues and entries against one SQLite connection. A request goes through
// beginOn, which begins at the right force level, finds the queue and checks access, and then does
// its own step on the queue's id. Sends and receives may instead be settled through the board, and
// fall back to a transaction of their own. The cached statements, full_ and the forced_ and
// emptied_ maps carry over from one request to the next. Failures become statuses through error,
// which reads the connection's latest code and so must come before any further SQLite call.
Status SqliteStore::error(const char *what) const {
    int code = db_ ? sqlite3_errcode(db_) : SQLITE_CANTOPEN;
    std::string text = std::string("Store ") + path_ + ": " + what + ": " +
                       (db_ ? sqlite3_errmsg(db_) : "cannot open") + ".";
    // Opening turns extended result codes off, so the plain codes are enough to compare with here.
    if (code == SQLITE_BUSY || code == SQLITE_LOCKED)
        return status(ZOVDQ_RC_STORE_BUSY, text);
    if (code == SQLITE_NOMEM)
        return status(ZOVDQ_RC_NO_MEMORY, text);
    if (code == SQLITE_FULL)
        return status(ZOVDQ_RC_STORE_FULL, text);
    return status(ZOVDQ_RC_STORE_ERROR, text);
}

// One step is enough for the statements run this way, which begin or end a transaction. The status
// is built before use is destroyed, while the connection's message is still that of this step.
Status SqliteStore::exec(Stmt which) {
    Use use(stmts_[which]);
    int rc = sqlite3_step(*use);
    if (rc != SQLITE_DONE && rc != SQLITE_ROW)
        return error(kSql[which]);
    return {};
}

Status SqliteStore::begin(WriteLocked *write, const Limit &limit, bool force) {
    if (!write)
        return exec(kBegin);
    if (!write->take(limit.deadline, limit.forever))
        return status(ZOVDQ_RC_STORE_BUSY, "Store " + path_ +
                                               " stayed locked by another process past the "
                                               "request's limit (its wait time, else " +
                                               std::to_string(kBusyLimitSeconds) + " seconds).");
    if (checkpointer_->overLimit()) {
        // No checkpoint kept the log under its bound: cut it now, before
        // writing more (the one fsync on a request's way, and a rare one).
        sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
        checkpointer_->clearLimit();
    }
    if (force != full_) {
        // A pragma acts when it is compiled, so it cannot be a cached statement.
        if (sqlite3_exec(db_, force ? "PRAGMA synchronous=FULL" : "PRAGMA synchronous=NORMAL",
                         nullptr, nullptr, nullptr) != SQLITE_OK)
            return error("setting the force level");
        full_ = force;
    }
    return exec(kBeginImmediate);
}

// SQLite ends a transaction by itself on some errors, a full disk among them, and a ROLLBACK would
// then fail; the autocommit test skips it. The statement is stepped directly because exec builds
// strings on failure, which may throw, and this method must not.
void SqliteStore::rollback() noexcept {
    if (!sqlite3_get_autocommit(db_)) {
        sqlite3_step(stmts_[kRollback]);
        sqlite3_reset(stmts_[kRollback]);
    }
}

// A COMMIT that fails can leave the transaction open, and the next BEGIN would then be refused.
// The status is taken before the rollback, which replaces the connection's error code.
Status SqliteStore::commit() {
    Status st = exec(kCommit);
    if (!st.ok())
        rollback();
    return st;
}

// Gives free pages back to the disk, as far as it can: without the lock in time it returns
// quietly, and roomToSend measures again. The vacuum's changes go into the log first, so the
// database file shrinks only when the log is checkpointed. The inner block ends before truncateNow
// because the checkpointer works with the same lock.
void SqliteStore::reclaim() {
    {
        WriteLocked write(*lock_);
        Limit limit = Limit::busy();
        if (!write.take(limit.deadline, false))
            return;
        sqlite3_exec(db_, "PRAGMA incremental_vacuum", nullptr, nullptr, nullptr);
    }
    checkpointer_->truncateNow();
}

// SQLite calls this after a commit with the number of pages now in the log. Having a hook of its
// own replaces SQLite's automatic checkpoint, so the checkpointer has to be told. Another result
// than SQLITE_OK would make the commit report an error although it had happened.
int SqliteStore::onCommit(void *self, sqlite3 *, const char *, int frames) {
    static_cast<SqliteStore *>(self)->checkpointer_->committed(frames);
    return SQLITE_OK;
}

// Sets attrs and id only when it returns ok. Call it inside a transaction, so that the id still
// names the queue when the request's step uses it. create also calls it, to learn that a name is
// free.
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
    readAttrs(*use, 1, attrs);
    return {};
}

// Leaves the transaction open when it returns ok and rolls it back when the queue or the access
// check fails. forced_ holds the level last seen for the queue, a guess needed because the level
// must be set before the queue can be read. For a forced queue met for the first time, pass 0
// begins at NORMAL, finds force set and rolls back; pass 1 begins at FULL and returns. Later
// writes begin at FULL straight away.
Status SqliteStore::beginOn(WriteLocked *write, const Limit &limit, const QueueName &queue,
                            const std::string &profile, Right right, Kind kind, QueueAttrs &attrs,
                            sqlite3_int64 &id) {
    std::string name = queue.text();
    auto known = forced_.find(name);
    bool force = known != forced_.end() && known->second;
    for (int attempt = 0;; ++attempt) {
        if (Status st = begin(write, limit, force); !st.ok())
            return st;
        Status st = find(queue, attrs, id);
        if (st.ok())
            st = checkAccess(queue, attrs, profile, right, kind);
        if (!st.ok()) {
            rollback();
            return st;
        }
        // Reads store the level too, so a check or browse can spare the first write its second
        // pass. A queue made again with another level is put right here.
        forced_[name] = attrs.force;
        // The level cannot change inside a transaction: begin again at FULL.
        if (write && attrs.force && !full_ && attempt == 0) {
            rollback();
            force = true;
            continue;
        }
        return {};
    }
}

Status SqliteStore::open() {
    std::string folder = path_.substr(0, path_.find_last_of('/') + 1);
    if (Status st = checkPrivateFolder(folder.empty() ? "." : folder, true, "Store folder");
        !st.ok())
        return st;
    Status st;
    int fd = openStoreFile(path_, O_RDWR | O_CREAT, st);
    if (fd < 0)
        return st;
    ::close(fd);
    if (lock_ = StoreLock::open(path_ + "-lock", st); !lock_)
        return st;
    std::string wakeFolder = path_ + "-wake";
    if (mkdir(wakeFolder.c_str(), 0700) != 0 && errno != EEXIST)
        return status(ZOVDQ_RC_STORE_ERROR,
                      "Folder " + wakeFolder + " cannot be made: " + std::strerror(errno) + ".");
    if (st = checkPrivateFolder(wakeFolder, false, "Wake folder"); !st.ok())
        return st;
    if (st = reserve_.open(path_ + "-reserve"); !st.ok())
        return st;
    // SQLite opens its own files without following links too; say why.
    for (const char *own : {"-wal", "-shm", "-journal"}) {
        struct stat info;
        if (lstat((path_ + own).c_str(), &info) == 0 && S_ISLNK(info.st_mode))
            return status(ZOVDQ_RC_DATA_DIR, "Store file " + path_ + own +
                                                 " is a symbolic link; the library follows none.");
    }
    int rc = sqlite3_open_v2(path_.c_str(), &db_,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_NOFOLLOW,
                             nullptr);
    if (rc != SQLITE_OK)
        return error("opening");
    if (sqlite3_db_readonly(db_, "main") == 1)
        return status(ZOVDQ_RC_STORE_ERROR, "Store " + path_ + " cannot be written.");
    // Writers never meet SQLite's lock behind the write lock; a reader may
    // meet it for a moment while a log is recovered or truncated.
    sqlite3_busy_timeout(db_, kBusyLimitSeconds * 1000);
    sqlite3_extended_result_codes(db_, 0);
    if (sqlite3_exec(db_, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr) != SQLITE_OK)
        return error("opening");
    if (st = setUp(); !st.ok())
        return st;
    int pageSize = 4096;
    sqlite3_exec(
        db_, "PRAGMA page_size",
        [](void *out, int, char **values, char **) {
            *static_cast<int *>(out) = values[0] ? std::atoi(values[0]) : 4096;
            return 0;
        },
        &pageSize, nullptr);
    checkpointer_ = std::make_unique<Checkpointer>(path_, *lock_, pageSize + 24);
    sqlite3_wal_hook(db_, onCommit, this);
    // No memory map of the database (whatever SQLite's default): with one, SQLite
    // looks every page up in the log before its own cache, and the pages a
    // request touches are the log's newest anyway (each commit writes them
    // again), so the map saves no read. Measured without it: about a tenth
    // more pairs per second for one process, more for 16.
    sqlite3_exec(db_, "PRAGMA mmap_size=0", nullptr, nullptr, nullptr);
    // A log that one burst made long is cut back when it starts again.
    sqlite3_exec(db_, "PRAGMA journal_size_limit=16777216", nullptr, nullptr, nullptr);
    for (int i = 0; i < kStmtCount; ++i)
        if (sqlite3_prepare_v3(db_, kSql[i], -1, SQLITE_PREPARE_PERSISTENT, &stmts_[i], nullptr) !=
            SQLITE_OK)
            return error("preparing");
    return {};
}

// The schema version, read in a transaction of its own (a read).
int schemaVersion(sqlite3 *db) {
    int version = -1;
    sqlite3_exec(
        db, "PRAGMA user_version",
        [](void *out, int, char **values, char **) {
            *static_cast<int *>(out) = values[0] ? std::atoi(values[0]) : 0;
            return 0;
        },
        &version, nullptr);
    return version;
}

Status SqliteStore::setUp() {
    int version = schemaVersion(db_);
    if (version < 0)
        return error("opening");
    if (version > kSchemaVersion)
        return status(ZOVDQ_RC_STORE_VERSION,
                      "Store " + path_ + " has schema version " + std::to_string(version) +
                          ", newer than this library's " + std::to_string(kSchemaVersion) + ".");
    if (version == kSchemaVersion)
        return {};
    // A new store: made once, by the first process that gets the write lock.
    WriteLocked write(*lock_);
    Limit limit = Limit::busy();
    if (!write.take(limit.deadline, false))
        return status(ZOVDQ_RC_STORE_BUSY,
                      "Store " + path_ + " stayed locked by another process while it was made.");
    // Small pages: a request changes a few of them, and the log holds (and
    // a checkpoint writes) whole pages. Empty pages go back to the disk when
    // a full disk is drained (reclaim). Both only act on a new database.
    sqlite3_exec(db_, "PRAGMA page_size=1024", nullptr, nullptr, nullptr);
    sqlite3_exec(db_, "PRAGMA auto_vacuum=INCREMENTAL", nullptr, nullptr, nullptr);
    if (sqlite3_exec(db_, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr) != SQLITE_OK)
        return error("setting up");
    if (sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK)
        return error("setting up");
    version = schemaVersion(db_);
    std::string setVersion = "PRAGMA user_version=" + std::to_string(kSchemaVersion);
    const char *change = version == 0   ? kSchema
                         : version == 1 ? "ALTER TABLE entries ADD COLUMN sent_at INTEGER"
                                        : nullptr;
    if (change && (sqlite3_exec(db_, change, nullptr, nullptr, nullptr) != SQLITE_OK ||
                   sqlite3_exec(db_, setVersion.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)) {
        Status st = error("setting up");
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        return st;
    }
    if (sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
        Status st = error("setting up");
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        return st;
    }
    return {};
}

// The lookup and the insert share one write transaction, so two processes cannot both find the
// name free. QUEUE_NOT_FOUND is the wanted answer here; any other failure is passed on. The lock
// is declared outside the block so that it outlasts the transaction.
Status SqliteStore::create(const QueueName &queue, const QueueAttrs &attrs) {
    WriteLocked write(*lock_);
    Status st;
    {
        Ending end{*this};
        if (st = begin(&write, Limit::busy(), attrs.force); !st.ok())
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
        // Lets the first send to the new queue begin at the right level at once.
        forced_[queue.text()] = attrs.force;
        st = commit();
    }
    // Comes after end has gone out of scope, so the next holder of the write lock does not meet
    // this transaction.
    write.release();
    return st;
}

// The limit is made outside the lambda, so one deadline covers the request even if withRoom runs
// the lambda again.
Status SqliteStore::clear(const QueueName &queue, const std::string &profile) {
    Limit limit = Limit::busy();
    return withRoom(true, [&] {
        return onQueue(&limit, queue, profile, Right::Change, Kind::Any,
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
    Limit limit = Limit::busy();
    Status st = withRoom(true, [&] {
        return onQueue(&limit, queue, profile, Right::All, Kind::Any,
                       [&](const QueueAttrs &, sqlite3_int64 id) {
                           // The schema has no foreign key, so the entries must be deleted here as
                           // well. SQLite can give a deleted highest id out again: if queue 7 went
                           // and its entries stayed, the next queue made could get id 7 and own
                           // them. One transaction covers both deletes, so a failure undoes them
                           // together.
                           for (Stmt which : {kDeleteEntries, kDeleteQueue}) {
                               Use use(stmts_[which]);
                               sqlite3_bind_int64(*use, 1, id);
                               if (sqlite3_step(*use) != SQLITE_DONE)
                                   return error("deleting the data queue");
                           }
                           return Status{};
                       });
    });
    // Only after success: a failed delete leaves the queue in place with its hints, and its
    // waiters are not told it is gone. A new queue of the same name starts without old hints.
    if (st.ok()) {
        forced_.erase(queue.text());
        emptied_.erase(queue.text());
        wake_.deleted(queue);
    }
    return st;
}

// Puts a request through the same lookup and access check without changing anything. out is
// written only on success, and describes the queue as it was in that read transaction, which has
// ended by the time the caller sees it.
Status SqliteStore::check(const QueueName &queue, const std::string &profile, Right right,
                          Kind kind, QueueAttrs &out) {
    return onQueue(nullptr, queue, profile, right, kind,
                   [&](const QueueAttrs &attrs, sqlite3_int64) {
                       out = attrs;
                       return Status{};
                   });
}

Status SqliteStore::send(const QueueName &queue, const std::string &profile,
                         const NewEntry &entry) {
    if (Status st = roomToSend(); !st.ok())
        return st;
    return withRoom(false, [&] { return sendOnce(queue, profile, entry); });
}

Status SqliteStore::sendOnce(const QueueName &queue, const std::string &profile,
                             const NewEntry &entry) {
    Limit limit = Limit::busy();
    Kind kind = entry.keyed ? Kind::Keyed : Kind::Plain;
    Status st = onQueue(
        &limit, queue, profile, Right::Change, kind,
        [&](const QueueAttrs &attrs, sqlite3_int64 id) {
            if (entry.data.size() > attrs.maxLength)
                return status(ZOVDQ_RC_ENTRY_TOO_LONG, "Entry of " +
                                                           std::to_string(entry.data.size()) +
                                                           " bytes is longer than the maximum of " +
                                                           std::to_string(attrs.maxLength) +
                                                           " of data queue " + queue.text() + ".");
            if (entry.keyed && entry.key.size() != static_cast<std::size_t>(attrs.keyLength))
                return status(ZOVDQ_RC_BAD_KEY, "Key of " + std::to_string(entry.key.size()) +
                                                    " bytes does not have the key length " +
                                                    std::to_string(attrs.keyLength) +
                                                    " of data queue " + queue.text() + ".");
            Use use(stmts_[kInsertEntry]);
            sqlite3_bind_int64(*use, 1, id);
            if (entry.keyed)
                bindBlob(*use, 2, entry.key);
            bindBlob(*use, 3, entry.data);
            if (attrs.senderId && entry.sender)
                bindBlob(*use, 4, std::string_view(entry.sender->data(), entry.sender->size()));
            sqlite3_bind_int64(*use, 5, nowMs());
            return sqlite3_step(*use) == SQLITE_DONE ? Status{} : error("storing the entry");
        });
    if (st.ok())
        wake_.sent(queue, entry.keyed, entry.key);
    return st;
}

// Measuring the disk for each send would be costly, so one good result lets the next kPlentySends
// calls pass on a countdown. The long way is taken when that has run out, and on each call while
// room is short.
Status SqliteStore::roomToSend() {
    // Plenty of room: looked at again only now and then.
    if (plentySends_ > 0) {
        --plentySends_;
        return {};
    }
    long long free = freeBytes(path_);
    if (free >= kPlentyBytes && reserve_.ready()) {
        plentySends_ = kPlentySends;
        return {};
    }
    // The reserve stays for draining: a send needs it in place, and leaves
    // room for a checkpoint to copy the log into the database (on a disk
    // that short of room, it checkpoints the log away first).
    auto roomForLog = [this] { return freeBytes(path_) >= fileBytes(path_ + "-wal"); };
    if (reserve_.ready() && !roomForLog())
        reclaim();
    // Both are asked afresh after reclaim. With 5 MB free and a log of 8 MB the test above calls
    // reclaim; if the log is then cut to nothing the send passes, and if it is still 8 MB with no
    // more room free the send is refused.
    if (!reserve_.ready() || !roomForLog())
        return status(ZOVDQ_RC_STORE_FULL, "Store " + path_ +
                                               ": the disk is full; entries can be received, "
                                               "sends wait for room.");
    return {};
}

// A keyed search ignores the queue's sequence, and its statements sort by key and id. LIFO or FIFO
// decides only when no key is given.
Stmt SqliteStore::entryStatement(const Take &spec, const QueueAttrs &attrs) const {
    if (spec.keyed)
        return static_cast<Stmt>(kKeyEq + static_cast<int>(spec.order));
    return attrs.sequence == ZOVDQ_SEQ_LIFO ? kFirstLifo : kFirstFifo;
}

// Finds the entry a receive would take and leaves it on the queue. A null out asks only whether
// there is one: the method then returns before the room test and copies nothing. Finding none is
// reported as NO_ENTRY, apart from real errors, because receive acts on that code.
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
    // The length is set before this test, so the caller learns the size needed. An entry of 300
    // bytes with a room of 256 gives length 300, no data and no delete.
    if (out->length > spec.room)
        return status(ZOVDQ_RC_ROOM_TOO_SMALL,
                      "Entry of " + std::to_string(out->length) +
                          " bytes does not fit in the room of " + std::to_string(spec.room) +
                          " bytes; it stays on data queue " + queue.text() + ".");
    // SQLite returns a null pointer for a zero-length blob; the count is then 0 and nothing is
    // read through it. The copy must be made before use is destroyed, as the pointer belongs to
    // the current row.
    out->data.assign(static_cast<const char *>(data), data ? out->length : 0);
    std::string sender = columnBytes(*use, 2);
    out->hasSender = sender.size() == out->sender.size();
    if (out->hasSender)
        std::memcpy(out->sender.data(), sender.data(), sender.size());
    out->key = columnBytes(*use, 3);
    return {};
}

Status SqliteStore::receive(const QueueName &queue, const std::string &profile, const Take &spec,
                            const std::function<Status(Taken &)> &accept, Taken &out) {
    Kind kind = spec.keyed ? Kind::Keyed : Kind::Plain;
    bool &emptied = emptied_[queue.text()];
    if (emptied) {
        // The last look found nothing (a waiting receive, after a wake):
        // look without the write lock, and take it only for an entry.
        Status st = onQueue(nullptr, queue, profile, Right::Change, kind,
                            [&](const QueueAttrs &attrs, sqlite3_int64 id) {
                                sqlite3_int64 entryId = 0;
                                return selectEntry(queue, spec, attrs, id, nullptr, entryId);
                            });
        if (!st.ok())
            return st;
    }
    Limit limit = Limit::of(spec);
    Status st = withRoom(true, [&] {
        return onQueue(
            &limit, queue, profile, Right::Change, kind,
            [&](const QueueAttrs &attrs, sqlite3_int64 id) {
                sqlite3_int64 entryId = 0;
                if (Status found = selectEntry(queue, spec, attrs, id, &out, entryId); !found.ok())
                    return found;
                if (Status taken = accept ? accept(out) : Status{}; !taken.ok())
                    return taken;
                Use use(stmts_[kDeleteEntry]);
                sqlite3_bind_int64(*use, 1, entryId);
                return sqlite3_step(*use) == SQLITE_DONE ? Status{} : error("removing the entry");
            });
    });
    emptied = st.rc == ZOVDQ_RC_NO_ENTRY;
    return st;
}

Status SqliteStore::list(const std::string &profile, std::vector<QueueListing> &out) {
    Ending end{*this};
    if (Status st = begin(nullptr, {}, false); !st.ok())
        return st;
    Use use(stmts_[kListQueues]);
    int rc;
    while ((rc = sqlite3_step(*use)) == SQLITE_ROW) {
        QueueListing q;
        q.name.library = columnBytes(*use, 0);
        q.name.name = columnBytes(*use, 1);
        readAttrs(*use, 2, q.attrs);
        q.entries = static_cast<uint64_t>(sqlite3_column_int64(*use, 10));
        if (checkAccess(q.name, q.attrs, profile, Right::Use, Kind::Any).ok())
            out.push_back(std::move(q));
    }
    return rc == SQLITE_DONE ? Status{} : error("listing the data queues");
}

Status SqliteStore::browse(const QueueName &queue, const std::string &profile, const Browse &spec,
                           std::vector<Taken> &out) {
    // The receive's own selection, for every entry rather than the first;
    // made for the browse from fixed pieces (the key is bound).
    static const char *const kKeyTests[] = {"=", "<>", "<", "<=", ">", ">="};
    Kind kind = spec.byKey ? Kind::Keyed : Kind::Any;
    return onQueue(
        nullptr, queue, profile, Right::Change, kind,
        [&](const QueueAttrs &attrs, sqlite3_int64 id) -> Status {
            if (spec.byKey && spec.key.size() != static_cast<std::size_t>(attrs.keyLength))
                return status(ZOVDQ_RC_BAD_KEY, "Search key of " + std::to_string(spec.key.size()) +
                                                    " bytes does not have the key length " +
                                                    std::to_string(attrs.keyLength) +
                                                    " of data queue " + queue.text() + ".");
            std::string sql = "SELECT data, sender, key, sent_at FROM entries WHERE queue_id = ?1 ";
            if (!attrs.keyed())
                sql += attrs.sequence == ZOVDQ_SEQ_LIFO ? "AND key IS NULL ORDER BY id DESC"
                                                        : "AND key IS NULL ORDER BY id";
            else if (spec.byKey)
                sql += std::string("AND key ") + kKeyTests[static_cast<int>(spec.order)] +
                       " ?2 ORDER BY key, id";
            else
                sql += "ORDER BY key, id";
            sql += " LIMIT ?3";
            sqlite3_stmt *raw = nullptr;
            if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &raw, nullptr) != SQLITE_OK)
                return error("browsing the data queue");
            std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt *)> stmt(raw, sqlite3_finalize);
            sqlite3_bind_int64(raw, 1, id);
            if (spec.byKey)
                bindBlob(raw, 2, spec.key);
            sqlite3_bind_int64(raw, 3,
                               spec.limit == 0 ? -1 : static_cast<sqlite3_int64>(spec.limit));
            int rc;
            while ((rc = sqlite3_step(raw)) == SQLITE_ROW) {
                Taken e;
                e.data = columnBytes(raw, 0);
                e.length = static_cast<uint32_t>(e.data.size());
                std::string sender = columnBytes(raw, 1);
                e.hasSender = sender.size() == e.sender.size();
                if (e.hasSender)
                    std::memcpy(e.sender.data(), sender.data(), sender.size());
                e.key = columnBytes(raw, 2);
                e.sentAt =
                    sqlite3_column_type(raw, 3) == SQLITE_NULL ? -1 : sqlite3_column_int64(raw, 3);
                out.push_back(std::move(e));
            }
            return rc == SQLITE_DONE ? Status{} : error("browsing the data queue");
        });
}

// Waits on the queue's wake file (or its key's).
class SqliteWatch final : public EntryWatch {
  public:
    // files_ is a reference to a watch this object does not own, so the destructor empties it and
    // leaves it in place. It belongs to the thread that made this object, and waiting and
    // destruction should stay on that thread.
    explicit SqliteWatch(const std::string &file) : files_(FileWatch::forThisThread({file})) {}
    ~SqliteWatch() override { files_.clear(); }
    Woke wait(Clock::time_point deadline, bool forever, const StopSignal &stop) override {
        switch (files_.wait(deadline, forever, stop)) {
        case FileWatch::Woke::Stopped: return Woke::Stopped;
        case FileWatch::Woke::TimedOut: return Woke::TimedOut;
        // A touched wake file does not prove that an entry is there for this receive: another
        // receiver may have been quicker, or the key may not match. The caller has to look again.
        default: return Woke::Maybe;
        }
    }

  private:
    FileWatch &files_;
};

// Only a search for an equal key names one key to wait for; with the other orders, entries of many
// different keys can satisfy the receive, so arm is told which case it is.
std::unique_ptr<EntryWatch> SqliteStore::watch(const QueueName &queue, const Take &spec, Status &) {
    // A file that cannot be made (a full disk) is watched by looking now and then.
    return std::make_unique<SqliteWatch>(
        wake_.arm(queue, spec.keyed, spec.order == Order::EQ, spec.key));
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
