// schema.cpp: opening an embedded store: its files (none through a
// symbolic link), the connection and its settings, and the schema, set up
// once when the store is made or upgraded; a store of a newer schema version
// is refused.
#include "zovdq/sqlite/store.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zovdq::sqlite {

Status SqliteStore::open() {
    within(Limit::busy());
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
    // No board (no room to make one) leaves every request to take the lock.
    if (board_ = Board::open(path_ + "-board", st); !st.ok())
        return st;
    std::string wakeFolder = path_ + "-wake";
    if (mkdir(wakeFolder.c_str(), 0700) != 0 && errno != EEXIST)
        return status(ZOVDQ_RC_STORE_ERROR,
                      "Folder " + wakeFolder + " cannot be made: " + std::strerror(errno) + ".");
    if (st = checkPrivateFolder(wakeFolder, false, "Wake folder"); !st.ok())
        return st;
    if (st = reserve_.open(reservePath_); !st.ok())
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
    // Writers of the library never meet SQLite's lock behind the write
    // lock, and a reader meets it only for a moment while a log is
    // recovered or truncated; a process outside the library may hold it
    // for as long as it likes. Each request waits for it within its limit.
    sqlite3_busy_handler(db_, onBusy, static_cast<Connection *>(this));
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
    pageBytes_ = pageSize > 0 ? pageSize : 4096;
    checkpointer_ = std::make_unique<Checkpointer>(path_, *lock_, pageSize + 24);
    sqlite3_wal_hook(db_, onCommit, static_cast<Connection *>(this));
    // No memory map of the database (whatever SQLite's default): with one, SQLite
    // looks every page up in the log before its own cache, and the pages a
    // request touches are the log's newest anyway (each commit writes them
    // again), so the map saves no read. Measured without it: about a tenth
    // more pairs per second for one process, more for 16.
    sqlite3_exec(db_, "PRAGMA mmap_size=0", nullptr, nullptr, nullptr);
    // The level at which SQLite overwrites deleted content (overwriteDeleted).
    sqlite3_exec(
        db_, "PRAGMA secure_delete",
        [](void *out, int, char **values, char **) {
            *static_cast<std::string *>(out) = values[0] ? values[0] : "";
            return 0;
        },
        &secureDelete_, nullptr);
    // A log that one burst made long is cut back when it starts again.
    sqlite3_exec(db_, "PRAGMA journal_size_limit=16777216", nullptr, nullptr, nullptr);
    for (int i = 0; i < kStmtCount; ++i)
        if (sqlite3_prepare_v3(db_, kSql[i], -1, SQLITE_PREPARE_PERSISTENT, &stmts_[i], nullptr) !=
            SQLITE_OK)
            return error("preparing");
    lock_->wakeOnUnlock(board_.get());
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
    if (version == kOneFileVersion) {
        mark_ = {};
        return {};
    }
    if (version == kSchemaVersion)
        return readMark();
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
    // Each version's change on top of the one before. A new store gets the
    // whole schema at once: of one file (version 3) when it is the only
    // shard, else with its shard's row (version 4). An older store of one
    // file stays one file.
    std::string change;
    int target = version;
    if (version == 0 && mark_.count == 1) {
        change = kSchema;
        target = kOneFileVersion;
    } else if (version == 0) {
        if (!isStoreName(mark_.store)) {
            sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
            return status(ZOVDQ_RC_STORE_ERROR, "Store " + path_ + " has no name to be made with.");
        }
        // Only numbers and hexadecimal digits go into the text (checked above).
        change = std::string(kSchema) + kShardSchema + "INSERT INTO shard VALUES(" +
                 std::to_string(mark_.shard) + ", " + std::to_string(mark_.count) + ", '" +
                 mark_.store + "');";
        target = kSchemaVersion;
    } else if (version < kOneFileVersion) {
        if (version == 1)
            change += "ALTER TABLE entries ADD COLUMN sent_at INTEGER;";
        change += kBatchesSchema;
        target = kOneFileVersion;
    }
    std::string setVersion = "PRAGMA user_version=" + std::to_string(target);
    if (target != version &&
        (sqlite3_exec(db_, change.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK ||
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
    if (target == kOneFileVersion) {
        mark_ = {};
        return {};
    }
    return readMark();
}

bool isStoreName(const std::string &text) {
    return text.size() == 32 && text.find_first_not_of("0123456789abcdef") == std::string::npos;
}

Status SqliteStore::readMark() {
    sqlite3_stmt *raw = nullptr;
    if (sqlite3_prepare_v2(db_, "SELECT shard, shards, store FROM shard", -1, &raw, nullptr) !=
        SQLITE_OK)
        return error("opening");
    std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt *)> stmt(raw, sqlite3_finalize);
    int rc = sqlite3_step(raw);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        return error("opening");
    ShardMark mark{-1, 0, {}};
    if (rc == SQLITE_ROW) {
        mark.shard = sqlite3_column_int(raw, 0);
        mark.count = sqlite3_column_int(raw, 1);
        mark.store = columnBytes(raw, 2);
    }
    if (mark.count < 1 || mark.count > kMaxShards || mark.shard < 0 || mark.shard >= mark.count ||
        !isStoreName(mark.store) || sqlite3_step(raw) != SQLITE_DONE)
        return status(ZOVDQ_RC_STORE_ERROR,
                      "Store " + path_ + " does not say which shard of its store it is.");
    mark_ = mark;
    return {};
}

} // namespace zovdq::sqlite
