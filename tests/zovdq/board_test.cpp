// The request board: what a lock holder that died, or stalled, leaves behind,
// an entry longer than a slot, and a board that another process damaged.
// The test plays the holder itself: it holds the store's write lock while a
// receive of the library, in a thread of its own, finds the lock taken and
// posts its request; the test takes the request as a holder does, and then
// lets the lock go as a dying holder would, at each step a holder can die.
#include "tests/zovdq/board_fixture.h"
#include "tests/zovdq/process_run.h"
#include "zovdq/sqlite/board.h"
#include "zovdq/sqlite/lock_file.h"

#include <chrono>
#include <cstring>
#include <functional>
#include <random>
#include <sqlite3.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using zovdq::Board;
using zovdq::BoardSlot;
using zovdq::SlotState;

class BoardTest : public BoardFixture {
  protected:
    void SetUp() override {
        ZovdqTest::SetUp();
        ASSERT_EQ(create("Q"), 0);
        ASSERT_EQ(send("Q", "one"), 0);
        openBoard();
    }
    void TearDown() override {
        if (receiver.joinable())
            receiver.join();
        ZovdqTest::TearDown();
    }

    // Holds the lock, starts a receive that waits up to `wait` seconds, and
    // returns its slot once it is posted.
    BoardSlot &postedReceive(int wait) {
        EXPECT_TRUE(lock->lockWrite({}, true));
        receiver = std::thread([this, wait] { rc = receive("Q", got, wait); });
        return posted(1);
    }
    // Writes an answer into the slot as a holder does before its commit.
    static void answer(BoardSlot &slot, const std::string &data) {
        slot.rc = 0;
        slot.redo = 0;
        slot.messageLength = 0;
        slot.length = static_cast<uint32_t>(data.size());
        slot.dataLength = static_cast<uint32_t>(data.size());
        std::memcpy(slot.data, data.data(), data.size());
        slot.answerKeyLength = 0;
        slot.hasSender = 0;
        slot.sentAt = 0;
    }
    // Records the batch as committed, as the holder's transaction does,
    // with what else the holder's transaction did (sql).
    void commitBatch(uint64_t batch, const std::string &also = "") const {
        sqlite3 *db = nullptr;
        ASSERT_EQ(sqlite3_open(queuePath().c_str(), &db), SQLITE_OK);
        std::string sql =
            also + "UPDATE batches SET last = " + std::to_string(batch) + " WHERE id = 1";
        EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    }
    // The id of the oldest entry (on any queue).
    int64_t firstEntryId() const {
        sqlite3 *db = nullptr;
        int64_t id = -1;
        EXPECT_EQ(sqlite3_open(queuePath().c_str(), &db), SQLITE_OK);
        sqlite3_stmt *stmt = nullptr;
        sqlite3_prepare_v2(db, "SELECT min(id) FROM entries", -1, &stmt, nullptr);
        if (sqlite3_step(stmt) == SQLITE_ROW)
            id = sqlite3_column_int64(stmt, 0);
        sqlite3_finalize(stmt);
        sqlite3_close(db);
        return id;
    }
    std::vector<std::string> drain(const char *queue = "Q") const {
        std::vector<std::string> all;
        for (std::string entry; receive(queue, entry) == 0;)
            all.push_back(entry);
        return all;
    }

    std::thread receiver;
    int16_t rc = -1;
    std::string got;
};

using Strings = std::vector<std::string>;

// How far the dying holder got with a receive it had taken.
enum class DiedAt { AfterTaking, AfterSealing, AfterCommitting };

TEST_F(BoardTest, ARequestOfAHolderThatDiedIsAnsweredOnceWhateverItHadDone) {
    struct Case {
        DiedAt diedAt;
        const char *received; // what the waiting receive gets
        const char *left;     // what is on the queue after
    };
    const Case cases[] = {
        {DiedAt::AfterTaking, "one", ""},
        {DiedAt::AfterSealing, "one", ""},
        // Its commit took "one" (here: the answer says "two" and the
        // queue keeps "one" only because the test did not really take it).
        {DiedAt::AfterCommitting, "two", "one"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(static_cast<int>(c.diedAt));
        BoardSlot &slot = postedReceive(30);
        uint64_t batch = board->nextBatch();
        ASSERT_TRUE(Board::take(slot, batch));
        answer(slot, "two");
        if (c.diedAt != DiedAt::AfterTaking) {
            ASSERT_TRUE(Board::seal(slot));
        }
        if (c.diedAt == DiedAt::AfterCommitting)
            commitBatch(batch);
        lock->unlockWrite(); // the holder is gone
        receiver.join();
        EXPECT_EQ(rc, 0) << message();
        EXPECT_EQ(got, c.received);
        std::string rest;
        EXPECT_EQ(receive("Q", rest), *c.left ? 0 : ZOVDQ_RC_NO_ENTRY);
        EXPECT_EQ(rest, c.left);
        EXPECT_TRUE(allFree());
        ASSERT_EQ(send("Q", "one"), 0);
    }
}

TEST_F(BoardTest, AReceiveTakenByAStalledHolderEndsAtItsWaitTimeAndTakesNothing) {
    BoardSlot &slot = postedReceive(1);
    ASSERT_TRUE(Board::take(slot, board->nextBatch()));
    receiver.join(); // the holder stalls past the receive's wait time
    EXPECT_EQ(rc, ZOVDQ_RC_STORE_BUSY) << message();
    EXPECT_EQ(Board::state(slot), SlotState::Abandoned);
    EXPECT_FALSE(Board::seal(slot)) << "the holder would undo its batch";
    lock->unlockWrite();
    // The next batch frees the slot; the entry is still there.
    ASSERT_EQ(send("Q", "two"), 0);
    EXPECT_TRUE(allFree());
    EXPECT_EQ(receive("Q", got), 0);
    EXPECT_EQ(got, "one");
}

// The receive is given up at its wait time while its holder is between
// sealing and committing; the holder then dies, having committed or not.
TEST_F(BoardTest, AReceiveGivenUpWhileItsHolderCommitsKeepsItsEntryInItsPlace) {
    for (bool committed : {false, true}) {
        SCOPED_TRACE(committed);
        ASSERT_EQ(send("Q", "two"), 0);
        BoardSlot &slot = postedReceive(1);
        uint64_t batch = board->nextBatch();
        ASSERT_TRUE(Board::take(slot, batch));
        int64_t id = firstEntryId();
        board->setTakenId(slot, id);
        answer(slot, "one");
        ASSERT_TRUE(Board::seal(slot));
        receiver.join(); // the holder stalls past the receive's wait time
        EXPECT_EQ(rc, ZOVDQ_RC_STORE_BUSY) << message();
        EXPECT_EQ(Board::state(slot), SlotState::GivenUp);
        if (committed) // the holder's commit took the entry for the receive
            commitBatch(batch, "DELETE FROM entries WHERE id = " + std::to_string(id) + ";");
        lock->unlockWrite(); // the holder is gone
        // The next batch settles the slot: "one" is back before "two".
        ASSERT_EQ(send("Q", "three"), 0);
        EXPECT_TRUE(allFree());
        EXPECT_EQ(drain(), (Strings{"one", "two", "three"}));
        ASSERT_EQ(send("Q", "one"), 0);
    }
}

// A posted receive whose entry is longer than a slot, in one batch with
// another: the holder leaves it to its poster and writes nothing past the
// slot (over the next slot's request, here the second receive's).
TEST_F(BoardTest, AnEntryLongerThanASlotIsLeftToItsPosterAndTheBoardStaysWhole) {
    // L beside Q, on the same board.
    const std::string l = queueBeside("Q", "L");
    ASSERT_EQ(create(l.c_str(), 8192), 0);
    const std::string longer(4000, 'z');
    ASSERT_EQ(send(l.c_str(), longer), 0);
    ASSERT_TRUE(lock->lockWrite({}, true));
    int16_t longRc = -1;
    std::string longGot;
    receiver = std::thread([&] { longRc = receive(l.c_str(), longGot, 30); });
    posted(1);
    // The second poster is another process (one process's requests take turns).
    ProcessResult second;
    std::thread other([&] {
        second = runProcess({ZOVDQ_TOOL, "receive", "SYSA", "Q", "--wait", "30"});
    });
    posted(2);
    lock->unlockWrite();
    board->wakeNext(); // the first poster takes the lock and does both
    receiver.join();
    other.join();
    EXPECT_EQ(longRc, 0) << message();
    EXPECT_TRUE(longGot == longer) << longGot.size() << " bytes";
    EXPECT_EQ(second.status, 0) << second.err;
    EXPECT_EQ(second.out, "one");
    EXPECT_TRUE(allFree());
}

// The posters of a batch wake each other, a few each: however the wakers
// race, every slot marked due has its poster woken exactly once, and no
// other (one whose poster saw its answer itself is left alone).
TEST_F(BoardTest, EachDuePosterIsWokenOnceByWhicheverWakerClaimsIt) {
    std::vector<BoardSlot *> slots;
    std::vector<uint32_t> before;
    for (int i = 0; i < 10; ++i) {
        BoardSlot *slot = board->claim();
        ASSERT_NE(slot, nullptr);
        before.push_back(board->post(*slot));
        slots.push_back(slot);
    }
    uint64_t due = 0;
    for (int i = 0; i < 8; ++i)
        due |= board->bit(*slots[static_cast<std::size_t>(i)]);
    board->due(due);
    board->notDue(*slots[3]);
    std::vector<std::thread> wakers;
    for (int i = 0; i < 4; ++i)
        wakers.emplace_back([this] { board->wakeDue(3); });
    for (std::thread &waker : wakers)
        waker.join();
    board->wakeDue(Board::kSlots); // nothing is left due
    for (std::size_t i = 0; i < slots.size(); ++i) {
        SCOPED_TRACE(i);
        bool woken = i < 8 && i != 3;
        EXPECT_EQ(Board::ringOf(*slots[i]) - before[i], woken ? 1u : 0u);
        ASSERT_TRUE(Board::withdraw(*slots[i]));
        Board::release(*slots[i]);
    }
}

// A board that another process damaged: whatever is in its slots, the next
// request is done, every slot in no valid state is made free, the first is
// reported on standard error, and nothing forged is stored.
TEST_F(BoardTest, SlotsInNoValidStateAreMadeFreeAndReportedOnce) {
    auto control = [](BoardSlot &slot, SlotState state) {
        slot.control = static_cast<uint64_t>(state) | static_cast<uint64_t>(getpid()) << 32;
    };
    auto sendTo = [](BoardSlot &slot, const char *library, const char *name) {
        slot.op = 1;
        slot.libraryLength = static_cast<uint8_t>(std::strlen(library));
        std::memcpy(slot.library, library, std::min<std::size_t>(slot.libraryLength, 16));
        slot.nameLength = static_cast<uint8_t>(std::strlen(name));
        std::memcpy(slot.name, name, slot.nameLength);
        slot.dataLength = 6;
        std::memcpy(slot.data, "forged", 6);
    };
    struct Case {
        const char *what;
        std::function<void(BoardSlot &)> damage; // done to slots 0 to 3
    };
    const Case cases[] = {
        {"a state that is none", [&](BoardSlot &s) { s.control = 0x00badbad00000009u; }},
        {"a send whose library is longer than its field",
         [&](BoardSlot &s) {
             sendTo(s, "QGPL", "Q");
             s.libraryLength = 200;
             control(s, SlotState::Posted);
         }},
        {"a send of more data than a slot holds",
         [&](BoardSlot &s) {
             sendTo(s, "QGPL", "Q");
             s.dataLength = 100000;
             control(s, SlotState::Posted);
         }},
        {"a send to no valid queue name",
         [&](BoardSlot &s) {
             sendTo(s, "qgpl", "Q/../X");
             control(s, SlotState::Posted);
         }},
        {"a receive of a search order that is none",
         [&](BoardSlot &s) {
             sendTo(s, "QGPL", "Q");
             s.op = 2;
             s.order = 9;
             control(s, SlotState::Posted);
         }},
        {"random bytes",
         [&](BoardSlot &s) {
             std::mt19937_64 random(7);
             for (std::size_t i = 0; i < sizeof s; i += 8) {
                 uint64_t word = random();
                 std::memcpy(reinterpret_cast<char *>(&s) + i, &word, 8);
             }
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        for (int i = 0; i < 4; ++i)
            c.damage(board->slot(i));
        testing::internal::CaptureStderr();
        EXPECT_EQ(send("Q", "two"), 0) << message();
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_TRUE(allFree());
        auto report = err.find("no valid state");
        EXPECT_NE(report, std::string::npos) << err;
        // Once for the process: later slots are made free without a word.
        EXPECT_EQ(err.find("no valid state", report + 1), std::string::npos) << err;
        EXPECT_EQ(drain(), (Strings{"one", "two"}));
        ASSERT_EQ(send("Q", "one"), 0);
        // A store opened anew reports again.
        ASSERT_EQ(ZOVDQ_STOP(0, "SYSA"), 0);
    }
}

} // namespace
