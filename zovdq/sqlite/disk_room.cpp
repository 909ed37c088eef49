// disk_room.cpp: the embedded store on a full disk: whether a send may
// store, and getting the room of empty pages back.
#include "zovdq/sqlite/disk_room.h"

#include <algorithm>
#include <cstdlib>

namespace zovdq::sqlite {

long long DiskRoom::freePages() {
    long long pages = 0;
    sqlite3_exec(
        db_, "PRAGMA freelist_count",
        [](void *out, int, char **values, char **) {
            *static_cast<long long *>(out) = values[0] ? std::atoll(values[0]) : 0;
            return 0;
        },
        &pages, nullptr);
    return pages;
}

void DiskRoom::reclaim() {
    WriteLocked write(*lock_);
    if (!write.take(limit_.deadline, limit_.forever))
        return;
    // The log is checkpointed into the database and truncated by this
    // connection, so that the request's limit holds for the readers it
    // waits for (a checkpoint of another process running now leaves it to
    // the next step). The empty pages go in steps of kReclaimStepBytes, each
    // through a short log: freed at once, the pages of a large queue would
    // first fill the log (past the page cache), more than the disk holds.
    auto truncateLog = [this] {
        sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    };
    std::string step = "PRAGMA incremental_vacuum(" +
                       std::to_string(std::max(1, kReclaimStepBytes / pageBytes_)) + ")";
    truncateLog();
    while (freePages() > 0 && (limit_.forever || Clock::now() < limit_.deadline) &&
           sqlite3_exec(db_, step.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK)
        truncateLog();
}

void DiskRoom::overwriteDeleted(bool asBuilt) {
    std::string sql = "PRAGMA secure_delete=" + (asBuilt ? secureDelete_ : std::string("FAST"));
    if (!secureDelete_.empty())
        sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr);
}

Status DiskRoom::roomToSend() {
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
    if (!reserve_.ready() || !roomForLog())
        return status(ZOVDQ_RC_STORE_FULL, "Store " + path_ +
                                               ": the disk is full; entries can be received, "
                                               "sends wait for room.");
    return {};
}

} // namespace zovdq::sqlite
