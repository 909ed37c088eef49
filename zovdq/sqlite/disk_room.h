// disk_room.h: the room the embedded store keeps on its disk: the reserve
// (<store>-reserve) that sends need in place and that a drain lets go on a
// full disk, and getting the room of deleted entries back to the disk.
#pragma once

#include "zovdq/sqlite/connection.h"
#include "zovdq/store_files.h"

#include <string>

namespace zovdq::sqlite {

// With this much room left, sends look at the room only every kPlentySends:
// more than those sends (at most ZOVDQ_MAX_ENTRY_LIMIT each) and the log's
// bound can take.
constexpr long long kPlentyBytes = 1ll << 30;
constexpr int kPlentySends = 64;
// A full disk gets the room of empty pages back in steps of this much.
constexpr int kReclaimStepBytes = 1 << 20;

class DiskRoom : protected Connection {
  protected:
    explicit DiskRoom(std::string path) : Connection(std::move(path)) {}

    // Whether a send may store: the reserve in place and room for the log.
    Status roomToSend();
    // Runs a request that empties the store (drain) or fills it. On a full
    // disk a drain lets the reserve go; either then gets back what it can
    // (reclaim) and runs once more, a drain without overwriting what it
    // deletes (see overwriteDeleted). A drain that ran so, or that succeeds
    // while the reserve is gone, gets the room it freed back, so that the
    // reserve, and sends, return.
    template <typename F> Status withRoom(bool drain, F &&request) {
        Status st = request();
        bool full = st.rc == ZOVDQ_RC_STORE_FULL;
        if (full) {
            if (drain)
                reserve_.release();
            reclaim();
            struct Overwriting {
                DiskRoom *store;
                ~Overwriting() {
                    if (store)
                        store->overwriteDeleted(true);
                }
            } asBuilt{drain ? this : nullptr};
            if (drain)
                overwriteDeleted(false);
            st = request();
        }
        if (drain && st.ok() && (full || !reserve_.ready())) {
            reclaim();
            reserve_.ready();
        }
        return st;
    }
    // Checkpoints the log away and frees the database's empty pages, which
    // gives their room back to the disk, within the request's limit. On a
    // full disk only.
    void reclaim();
    // The database's empty pages.
    long long freePages();
    // SQLite may be built to overwrite deleted content (secure_delete),
    // which writes every page of a deleted entry into the log again: a
    // clear of a large queue needs more room than the reserve. With false,
    // only the pages a delete changes anyway are overwritten (FAST) until
    // true sets the store's own level again; reclaim then drops the pages
    // left as they were from the file.
    void overwriteDeleted(bool asBuilt);

    std::string secureDelete_; // the connection's secure_delete level as built
    int pageBytes_ = 4096;
    Reserve reserve_;
    int plentySends_ = 0; // sends left before the room is looked at again
};

} // namespace zovdq::sqlite
