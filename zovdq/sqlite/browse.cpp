// browse.cpp: the embedded store's listing of queues and browsing of
// entries, each one read transaction that takes no write lock.
#include "zovdq/sqlite/store.h"

#include <cstring>

namespace zovdq::sqlite {

// Queues that the profile may not use are left out without an error. Listings are appended to out,
// which is not cleared first and keeps the rows already read if a later step fails.
Status SqliteStore::list(const std::string &profile, std::vector<QueueListing> &out) {
    within(Limit::busy());
    // Declared before the statement's guard and so destroyed after it: the read transaction is
    // rolled back last, on every return.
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
    Kind kind = spec.byKey ? Kind::Keyed : Kind::Any;
    within(Limit::busy());
    // The null limit makes this a read transaction: onQueue takes no write lock and does not
    // commit, and its Ending rolls back.
    return onQueue(
        nullptr, queue, profile, Right::Change, kind,
        [&](const QueueAttrs &attrs, sqlite3_int64 id) -> Status {
            if (spec.byKey && spec.key.size() != static_cast<std::size_t>(attrs.keyLength))
                return status(ZOVDQ_RC_BAD_KEY, "Search key of " + std::to_string(spec.key.size()) +
                                                    " bytes does not have the key length " +
                                                    std::to_string(attrs.keyLength) +
                                                    " of data queue " + queue.text() + ".");
            // Keyed entries come in key order, and by id among equal keys: A with id 3, B with id
            // 1 and A with id 2 are returned as A 2, A 3, B 1.
            std::string sql = "SELECT data, sender, key, sent_at FROM entries WHERE queue_id = ?1 ";
            if (!attrs.keyed())
                sql += attrs.sequence == ZOVDQ_SEQ_LIFO ? "AND key IS NULL ORDER BY id DESC"
                                                        : "AND key IS NULL ORDER BY id";
            else if (spec.byKey)
                sql += std::string("AND key ") + searchOrder(spec.order).keyTest +
                       " ?2 ORDER BY key, id";
            else
                sql += "ORDER BY key, id";
            // The explicit number keeps the limit at index 3 even when the text has no ?2.
            sql += " LIMIT ?3";
            sqlite3_stmt *raw = nullptr;
            if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &raw, nullptr) != SQLITE_OK)
                return error("browsing the data queue");
            // Owns the statement from here, so it is finalized on every way out of the body,
            // before onQueue ends the transaction.
            std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt *)> stmt(raw, sqlite3_finalize);
            sqlite3_bind_int64(raw, 1, id);
            if (spec.byKey)
                bindBlob(raw, 2, spec.key);
            // SQLite takes a negative LIMIT as no limit, whereas 0 would return no rows.
            sqlite3_bind_int64(raw, 3,
                               spec.limit == 0 ? -1 : static_cast<sqlite3_int64>(spec.limit));
            int rc;
            while ((rc = sqlite3_step(raw)) == SQLITE_ROW) {
                Taken e;
                e.data = columnBytes(raw, 0);
                e.length = static_cast<uint32_t>(e.data.size());
                std::string sender = columnBytes(raw, 1);
                // A sender of any other size counts as absent, so the copy below fills the array
                // exactly.
                e.hasSender = sender.size() == e.sender.size();
                if (e.hasSender)
                    std::memcpy(e.sender.data(), sender.data(), sender.size());
                e.key = columnBytes(raw, 2);
                // SQLite reads a NULL as integer 0, which would pass for a real time; -1 keeps a
                // missing one apart.
                e.sentAt =
                    sqlite3_column_type(raw, 3) == SQLITE_NULL ? -1 : sqlite3_column_int64(raw, 3);
                out.push_back(std::move(e));
            }
            // The loop also ends on an error, and out then keeps the entries read so far.
            return rc == SQLITE_DONE ? Status{} : error("browsing the data queue");
        });
}

} // namespace zovdq::sqlite
