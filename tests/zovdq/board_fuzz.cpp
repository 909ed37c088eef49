// board_fuzz: arbitrary bytes as the slots of a SQLite store's board, left
// there by another process, read by the next lock holder (a send and a
// receive of this process, which find the lock free) and by the readers of
// a slot's request and answer: nothing crashes, nothing is read or written
// beyond its field, the requests are done, and every slot is in a valid
// state afterwards. The input fills the first bytes of one slot after
// another (control word, request and answer fields); a batch number of 1
// stands for the last batch that committed.
#include "tests/support/temp_dir.h"
#include "zovdq/sqlite/board_slots.h"
#include "zovdq/store.h"
#include "zovdq/sqlite/board.h"
#include "zovdq/zovdq.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sqlite3.h>
#include <string>

namespace {

using zovdq::Board;
using zovdq::BoardSlot;

constexpr std::size_t kChunk = offsetof(BoardSlot, key);
const zovdq::QueueName kQueue{"QGPL", "Q"};
const std::string kProfile = "FUZZ";

struct Fixture {
    std::unique_ptr<zovdq::Store> store;
    std::unique_ptr<Board> board;
    sqlite3 *db = nullptr;
};

Fixture &fixture() {
    // Made before the fixture, so gone after it at the process's end.
    static TempDir dir;
    static Fixture f = [] {
        Fixture made;
        if (dir.path().empty())
            std::abort();
        std::string path = dir.File("SYSA.db");
        zovdq::Status st;
        made.store = zovdq::openSqliteStore(path, st);
        zovdq::QueueAttrs attrs;
        attrs.maxLength = 8192;
        attrs.owner = kProfile;
        if (!made.store || !made.store->create(kQueue, attrs).ok())
            std::abort();
        made.board = Board::open(path + "-board", st);
        if (!made.board || sqlite3_open(path.c_str(), &made.db) != SQLITE_OK)
            std::abort();
        return made;
    }();
    return f;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    Fixture &f = fixture();
    // The readers of one slot, on a heap copy of exactly a slot.
    auto copy = std::make_unique<BoardSlot>();
    std::memset(copy.get(), 0, sizeof *copy);
    std::memcpy(copy.get(), data, std::min(size, sizeof *copy));
    zovdq::sqlite::Job job;
    const char *what = nullptr;
    if (zovdq::sqlite::readRequest(*copy, job, what))
        zovdq::sqlite::readAnswer(*copy, job, what);

    // The board as another process left it.
    sqlite3_exec(f.db, "UPDATE batches SET last = 1", nullptr, nullptr, nullptr);
    for (int i = 0; i < Board::kSlots; ++i) {
        BoardSlot &slot = f.board->slot(i);
        std::memset(&slot, 0, sizeof slot);
        std::size_t at = static_cast<std::size_t>(i) * kChunk;
        if (at < size)
            std::memcpy(&slot, data + at, std::min(kChunk, size - at));
        f.board->setTakenId(slot, static_cast<int64_t>(slot.posted));
    }
    zovdq::NewEntry entry;
    entry.data = "fuzz";
    if (zovdq::Status sent = f.store->send(kQueue, kProfile, entry); !sent.ok()) {
        std::fprintf(stderr, "send: %d %s\n", sent.rc, sent.message.c_str());
        std::abort();
    }
    zovdq::Take take;
    take.room = 8192;
    zovdq::Taken out;
    // (A forged receive of the send's batch may have taken the entry.)
    zovdq::Status got = f.store->receive(kQueue, kProfile, take, nullptr, out);
    if (!got.ok() && got.rc != ZOVDQ_RC_NO_ENTRY) {
        std::fprintf(stderr, "receive: %d %s\n", got.rc, got.message.c_str());
        std::abort();
    }
    for (int i = 0; i < Board::kSlots; ++i)
        if (!Board::known(Board::state(f.board->slot(i))))
            std::abort();
    // What forged sends stored, or put back, goes.
    for (int i = 0; i < 200 && f.store->receive(kQueue, kProfile, take, nullptr, out).ok(); ++i) {
    }
    return 0;
}
