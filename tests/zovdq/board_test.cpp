// The request board: what a lock holder that died, or stalled, leaves behind.
// The test plays the holder itself: it holds the store's write lock while a
// receive of the library, in a thread of its own, finds the lock taken and
// posts its request; the test takes the request as a holder does, and then
// lets the lock go as a dying holder would, at each step a holder can die.
#include "tests/zovdq/home.h"
#include "zovdq/store_board.h"
#include "zovdq/store_lock.h"

#include <chrono>
#include <cstring>
#include <sqlite3.h>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;
using zovdq::Board;
using zovdq::BoardSlot;
using zovdq::SlotState;

class BoardTest : public ZovdqTest {
  protected:
    void SetUp() override {
        ZovdqTest::SetUp();
        ASSERT_EQ(create("Q"), 0);
        ASSERT_EQ(send("Q", "one"), 0);
        zovdq::Status st;
        lock = zovdq::StoreLock::open(storePath() + "-lock", st);
        board = Board::open(storePath() + "-board", st);
        ASSERT_TRUE(lock && board) << st.message;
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
        auto guard = Clock::now() + std::chrono::seconds(60);
        for (;;) {
            for (int i = 0; i < Board::kSlots; ++i)
                if (Board::state(board->slot(i)) == SlotState::Posted)
                    return board->slot(i);
            if (Clock::now() > guard) {
                ADD_FAILURE() << "no request was posted";
                return board->slot(0);
            }
            std::this_thread::yield();
        }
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
    // Records the batch as committed, as the holder's transaction does.
    void commitBatch(uint64_t batch) const {
        sqlite3 *db = nullptr;
        ASSERT_EQ(sqlite3_open(storePath().c_str(), &db), SQLITE_OK);
        std::string sql = "UPDATE batches SET last = " + std::to_string(batch) + " WHERE id = 1";
        EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    }
    bool allFree() const {
        for (int i = 0; i < Board::kSlots; ++i)
            if (Board::state(board->slot(i)) != SlotState::Free)
                return false;
        return true;
    }

    std::unique_ptr<zovdq::StoreLock> lock;
    std::unique_ptr<Board> board;
    std::thread receiver;
    int16_t rc = -1;
    std::string got;
};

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

} // namespace
