// statements.h: the embedded store's schema, its statements, prepared once
// per connection, and the small helpers that bind and read their values.
#pragma once

#include "zovdq/store.h"

#include <sqlite3.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

namespace zovdq::sqlite {

// 2: entries keep the time they were sent (sent_at, milliseconds since 1970
// UTC); a store of version 1 gains the column, NULL for its older entries.
// 3: the table batches records the last batch of the request board that
// committed (board.h). A store of one file, as every store was made
// before shards, stays at version 3.
// 4: the store is one shard of a system's store in shards (shards.h): the
// table shard says which one of how many. Only a new store is made so.
constexpr int kOneFileVersion = 3;
constexpr int kSchemaVersion = 4;

// The tables and index of a new store.
extern const char *const kSchema;
// The table of board batches, which version 3 adds.
extern const char *const kBatchesSchema;
// The table of version 4: one row, the shard's number, the system's count
// and the store's name (ShardMark).
extern const char *const kShardSchema;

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
#define ZOVDQ_KEY_STMT(name, number, test) kKey##name,
    // The first entry whose key meets the search order, one per order.
    ZOVDQ_SEARCH_ORDERS(ZOVDQ_KEY_STMT)
#undef ZOVDQ_KEY_STMT
        kDeleteEntry,
    kListQueues,
    kLastBatch,
    kSetBatch,
    kPutBack,
    kStmtCount
};

// The statement of the first entry by key for an order.
static_assert(kKeyGE - kKeyEQ + 1 == kOrderCount, "one statement per search order");
constexpr Stmt keyStatement(Order order) {
    return static_cast<Stmt>(kKeyEQ + static_cast<int>(order));
}
static_assert(keyStatement(Order::EQ) == kKeyEQ && keyStatement(Order::NE) == kKeyNE &&
              keyStatement(Order::LT) == kKeyLT && keyStatement(Order::LE) == kKeyLE &&
              keyStatement(Order::GT) == kKeyGT && keyStatement(Order::GE) == kKeyGE);

// The text of each statement, prepared once when the store opens.
extern const char *const kSql[kStmtCount];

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

void bindText(sqlite3_stmt *stmt, int index, std::string_view text);
// A zero-length blob, not NULL, for an empty entry.
void bindBlob(sqlite3_stmt *stmt, int index, std::string_view bytes);
std::string columnBytes(sqlite3_stmt *stmt, int column);
// The attributes in the columns from `first` on: max_length, sequence,
// key_length, force, authority, sender_id, description, owner.
void readAttrs(sqlite3_stmt *stmt, int first, QueueAttrs &attrs);
// Milliseconds since 1970 UTC.
int64_t nowMs();

} // namespace zovdq::sqlite
