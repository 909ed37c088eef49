// statements.cpp: the embedded store's schema, its statements and
// the small helpers that bind and read their values.
#include "zovdq/sqlite/statements.h"

namespace zovdq::sqlite {

// Gives the SQL text that sets up a store and serves its requests, with the helpers that move
// values between C++ and prepared statements. A request picks its text's prepared form by Stmt
// number, binds parameters by position, steps, and reads columns by position, so the SQL here and
// the code that uses it must change together. Entry ids give the order of arrival, and a NULL key
// marks an entry sent without one.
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
CREATE TABLE IF NOT EXISTS batches(id INTEGER PRIMARY KEY, last INTEGER NOT NULL);
INSERT OR IGNORE INTO batches VALUES(1, 0);
)sql";

// Repeats the batches part of kSchema, and the two must stay alike. Running it again keeps the
// recorded batch, as the row is inserted only when missing.
const char *const kBatchesSchema = R"sql(
CREATE TABLE IF NOT EXISTS batches(id INTEGER PRIMARY KEY, last INTEGER NOT NULL);
INSERT OR IGNORE INTO batches VALUES(1, 0);
)sql";

// Without IF NOT EXISTS, this fails on a database that already has the table.
const char *const kShardSchema = R"sql(
CREATE TABLE shard(shard INTEGER NOT NULL, shards INTEGER NOT NULL, store TEXT NOT NULL);
)sql";

// selectEntry reads these columns by number: id 0, data 1, sender 2, key 3, sent_at 4.
#define ENTRY_COLUMNS "SELECT id, data, sender, key, sent_at FROM entries "
// A NULL key meets no comparison, so entries without a key are passed over. Ties go to the lowest
// id: searching GE for B among keys A, C, C takes the older C. Each expansion ends in a comma,
// which is why the DELETE after the list needs none before it.
#define KEY_ENTRY(name, number, test)                                                              \
    ENTRY_COLUMNS "WHERE queue_id = ?1 AND key " test " ?2 ORDER BY key, id LIMIT 1",
// The order must be that of enum Stmt, as the texts carry no names; one out of place would run
// under another's number.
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
    ZOVDQ_SEARCH_ORDERS(KEY_ENTRY) "DELETE FROM entries WHERE id = ?1",
    "SELECT library, name, max_length, sequence, key_length, force, authority, sender_id, "
    "description, owner, (SELECT count(*) FROM entries WHERE queue_id = queues.id) "
    "FROM queues ORDER BY library, name",
    "SELECT last FROM batches WHERE id = 1",
    "UPDATE batches SET last = ?1 WHERE id = 1",
    // An entry of a receive given up, back under its own id when that is free.
    "INSERT INTO entries(id, queue_id, key, data, sender, sent_at) VALUES("
    "(SELECT CASE WHEN EXISTS(SELECT 1 FROM entries WHERE id = ?1) THEN NULL ELSE ?1 END), "
    "?2, ?3, ?4, ?5, ?6)",
};
#undef KEY_ENTRY
#undef ENTRY_COLUMNS

void bindText(sqlite3_stmt *stmt, int index, std::string_view text) {
    // SQLITE_STATIC makes no copy: the text must stay alive and unchanged until the statement is
    // done with it, when Use clears the bindings.
    sqlite3_bind_text(stmt, index, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
}

void bindBlob(sqlite3_stmt *stmt, int index, std::string_view bytes) {
    // A zero-length blob, not NULL, for an empty entry.
    static const char empty = 0;
    // SQLite binds NULL for a null pointer, which an empty view may hold; the data column would
    // refuse it, and a key would read as absent.
    sqlite3_bind_blob(stmt, index, bytes.empty() ? &empty : bytes.data(),
                      static_cast<int>(bytes.size()), SQLITE_STATIC);
}

std::string columnBytes(sqlite3_stmt *stmt, int column) {
    const void *p = sqlite3_column_blob(stmt, column);
    int n = sqlite3_column_bytes(stmt, column);
    // NULL and a zero-length value both come back as an empty string; a caller that must tell them
    // apart checks the column type.
    return p && n > 0 ? std::string(static_cast<const char *>(p), static_cast<std::size_t>(n))
                      : std::string();
}

// The attributes in the columns from `first` on: max_length, sequence,
// key_length, force, authority, sender_id, description, owner.
void readAttrs(sqlite3_stmt *stmt, int first, QueueAttrs &attrs) {
    // Read as 64 bits because an unsigned length may pass the range of int: 3000000000 would not
    // survive sqlite3_column_int.
    attrs.maxLength = static_cast<uint32_t>(sqlite3_column_int64(stmt, first));
    attrs.sequence = static_cast<int16_t>(sqlite3_column_int(stmt, first + 1));
    attrs.keyLength = static_cast<int16_t>(sqlite3_column_int(stmt, first + 2));
    attrs.force = sqlite3_column_int(stmt, first + 3) != 0;
    attrs.authority = static_cast<int16_t>(sqlite3_column_int(stmt, first + 4));
    attrs.senderId = sqlite3_column_int(stmt, first + 5) != 0;
    attrs.description = columnBytes(stmt, first + 6);
    attrs.owner = columnBytes(stmt, first + 7);
}

// The system clock can be set back, so these times need not rise from entry to entry; the queue
// order rests on ids instead.
int64_t nowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

} // namespace zovdq::sqlite
