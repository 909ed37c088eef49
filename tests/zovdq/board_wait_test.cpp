// Waiting receives on the request board: a receive that waits in another
// process is posted there, and the holder of a send to its queue takes the
// entry for it; at its deadline it gives its slot up and an entry taken for
// it goes back; a holder killed while doing it leaves it to the next one;
// and sends that do not serve it (outside the board, or by a library that
// knows no waiting receives) still wake it, so that it looks itself.
#include "tests/support/read_file.h"
#include "tests/zovdq/board_fixture.h"
#include "tests/zovdq/process_run.h"
#include "zovdq/sqlite/board.h"
#include "zovdq/sqlite/lock_file.h"
#include "zovdq/sqlite/wake_files.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <sqlite3.h>
#include <thread>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;
using zovdq::Board;
using zovdq::BoardSlot;
using zovdq::SlotState;
using Strings = std::vector<std::string>;

// Spins until what holds (true), or a guard of 60 s passes (false).
bool until(const std::function<bool()> &what) {
    for (auto guard = Clock::now() + std::chrono::seconds(60); !what();) {
        if (Clock::now() > guard)
            return false;
        std::this_thread::yield();
    }
    return true;
}

// All that the process writes to the descriptor, to its end.
std::string readAll(int fd) {
    std::string got;
    char buf[512];
    for (ssize_t n; (n = read(fd, buf, sizeof buf)) > 0;)
        got.append(buf, static_cast<std::size_t>(n));
    close(fd);
    return got;
}

class BoardWaitTest : public BoardFixture {
  protected:
    void SetUp() override {
        ZovdqTest::SetUp();
        ASSERT_EQ(create("Q", 8192), 0);
        openBoard();
    }
    // The tool's receive from Q waiting `wait` seconds, its output on out;
    // returns once its waiting receive is posted, with its slot.
    BoardSlot &startWaiter(const char *wait, pid_t &pid, int &out) {
        pid = startProcess({ZOVDQ_TOOL, "receive", "SYSA", "Q", "--wait", wait}, &out);
        BoardSlot &slot = posted(1);
        EXPECT_TRUE(Board::waits(slot)) << "posted as a waiting receive";
        return slot;
    }
};

// The waiter is stopped once it is posted: the send of another process
// answers it all the same, in its own transaction (the entry is off the
// queue before the waiter runs again), and the waiter, let go on, has it.
TEST_F(BoardWaitTest, AWaitingReceiveIsAnsweredByTheHolderOfAnotherProcesssSend) {
    pid_t waiter = -1;
    int out = -1;
    BoardSlot &slot = startWaiter("60", waiter, out);
    kill(waiter, SIGSTOP);
    ASSERT_TRUE(until([&] { return stopped(waiter); }));
    ProcessResult sent = runProcess({ZOVDQ_TOOL, "send", "SYSA", "Q", "--data", "one"});
    EXPECT_EQ(sent.status, 0) << sent.err;
    EXPECT_EQ(Board::state(slot), SlotState::Done) << "answered while its poster was stopped";
    EXPECT_EQ(drain(), Strings{}) << "the entry is the waiter's";
    kill(waiter, SIGCONT);
    EXPECT_EQ(readAll(out), "one");
    EXPECT_EQ(waitProcess(waiter), 0);
    EXPECT_TRUE(allFree());
}

// A receive answered with the last entry looks no more while nothing was
// committed since; here a second entry comes while the waiter is stopped
// with its answer, after its slot was answered (so the entry stays on the
// queue), and the wake of both sends reaches it at once: the waiter's next
// receive takes it before it waits again.
TEST_F(BoardWaitTest, AnEntrySentAfterTheAnswerIsTakenByTheNextReceive) {
    std::string log = home + "/received";
    pid_t waiter = startProcess({ZOVDQ_WORKER, "receive", "SYSA", "Q", log, "60"});
    BoardSlot &slot = posted(1);
    ASSERT_TRUE(Board::waits(slot));
    kill(waiter, SIGSTOP);
    ASSERT_TRUE(until([&] { return stopped(waiter); }));
    ASSERT_EQ(send("Q", "one"), 0);
    EXPECT_EQ(Board::state(slot), SlotState::Done);
    ASSERT_EQ(send("Q", "two"), 0);
    kill(waiter, SIGCONT);
    // Its next wait is posted once it found the queue empty.
    ASSERT_TRUE(until([&] { return !Read_Lines(log).empty(); }));
    posted(1);
    EXPECT_EQ(drain(), Strings{}) << "taken by the waiter before it waited again";
    kill(waiter, SIGKILL);
    waitProcess(waiter);
    EXPECT_EQ(Read_Lines(log), (Strings{"one", "two"}));
}

// The holder of a send is stopped (by strace, at its commit's first write
// to the log) after it took the entry for the waiting receive and sealed
// its slot. Either the waiter's deadline passes: it gives its slot up and
// returns with no entry, and once the holder commits the entry is back on
// the queue, once; or a wake (of a send outside the board) finds its slot
// still sealed: it gives it up as well and waits on, posted anew, and the
// holder's entry, put back after its commit, comes to it; or the holder is
// killed there: nothing was committed, the slot waits on, and the next
// send's holder answers it.
TEST_F(BoardWaitTest, AWaitingReceiveWhoseHolderStoppedBeforeCommittingLosesNothing) {
    if (access("/usr/bin/strace", X_OK) != 0)
        GTEST_SKIP() << "needs strace";
    enum class Then { Deadline, Woken, Kill };
    struct Case {
        const char *what;
        const char *wait; // the waiter's; time enough on a loaded machine to be served first
        Then then;
    };
    const Case cases[] = {
        {"given up at its deadline", "10", Then::Deadline},
        {"woken while its holder is stopped", "60", Then::Woken},
        {"its holder killed", "60", Then::Kill},
    };
    std::string wal = queuePath() + "-wal";
    // (LeakSanitizer, in a sanitized build, cannot run under a tracer.)
    const char *asan = getenv("ASAN_OPTIONS");
    std::string noLeaks = std::string("ASAN_OPTIONS=") + (asan ? asan : "") + ":detect_leaks=0";
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        pid_t waiter = -1;
        int out = -1;
        BoardSlot &slot = startWaiter(c.wait, waiter, out);
        pid_t tracer = startProcess({"/usr/bin/strace", "-f", "-qq", "-o", "/dev/null", "-E",
                                     noLeaks, "-e", "trace=pwrite64,write", "-e",
                                     "inject=pwrite64,write:signal=SIGSTOP:when=1", "-P", wal,
                                     ZOVDQ_TOOL, "send", "SYSA", "Q", "--data", "one"});
        ASSERT_TRUE(until([&] { return Board::state(slot) == SlotState::Sealed; }));
        pid_t holder = -1;
        ASSERT_TRUE(until([&] {
            holder = childOf(tracer);
            return holder > 0 && stopped(holder);
        }));
        if (c.then == Then::Deadline) {
            EXPECT_EQ(readAll(out), "");
            EXPECT_NE(waitProcess(waiter), 0) << "no entry within its wait";
            EXPECT_EQ(Board::state(slot), SlotState::GivenUp);
            kill(holder, SIGCONT);
            EXPECT_EQ(waitProcess(tracer), 0);
            EXPECT_EQ(drain(), Strings{"one"}) << "put back once";
        } else if (c.then == Then::Woken) {
            zovdq::WakeFiles wake(queuePath() + "-wake");
            wake.sent({"QGPL", "Q"}, false, "");
            ASSERT_TRUE(until([&] { return Board::state(slot) == SlotState::GivenUp; }));
            EXPECT_TRUE(Board::waits(posted(1))) << "waits on";
            auto start = Clock::now();
            kill(holder, SIGCONT);
            EXPECT_EQ(waitProcess(tracer), 0);
            EXPECT_EQ(readAll(out), "one");
            EXPECT_LT(Clock::now() - start, std::chrono::seconds(30))
                << "woken by the entry put back, not found at its deadline";
            EXPECT_EQ(waitProcess(waiter), 0);
            EXPECT_EQ(drain(), Strings{});
        } else {
            kill(holder, SIGKILL);
            waitProcess(tracer);
            ASSERT_EQ(send("Q", "two"), 0);
            EXPECT_EQ(readAll(out), "two");
            EXPECT_EQ(waitProcess(waiter), 0);
            EXPECT_EQ(drain(), Strings{}) << "the killed send was never committed";
        }
        EXPECT_TRUE(allFree());
    }
}

// Sends that do not answer the posted receive wake it to look itself: an
// entry longer than a slot (sent outside the board), an entry stored and
// its wake file read by a library that knows no waiting receives, and a
// holder of such a library that answers the waiting receive at once with
// no entry, before the send that brings one.
TEST_F(BoardWaitTest, SendsThatDoNotAnswerAWaitingReceiveStillWakeIt) {
    std::string longEntry(4000, 'x');
    struct Case {
        const char *what;
        std::function<void(BoardSlot &)> send;
        std::string want;
    };
    const Case cases[] = {
        {"longer than a slot",
         [&](BoardSlot &) {
             EXPECT_EQ(runProcess({ZOVDQ_TOOL, "send", "SYSA", "Q", "--data", longEntry}).status,
                       0);
         },
         longEntry},
        {"outside the board",
         [&](BoardSlot &) {
             sqlite3 *db = nullptr;
             ASSERT_EQ(sqlite3_open(queuePath().c_str(), &db), SQLITE_OK);
             sqlite3_busy_timeout(db, 60000);
             EXPECT_EQ(sqlite3_exec(db,
                                    "INSERT INTO entries(queue_id, data) SELECT id, "
                                    "CAST('quiet' AS BLOB) FROM queues WHERE name = 'Q'",
                                    nullptr, nullptr, nullptr),
                       SQLITE_OK);
             sqlite3_close(db);
             zovdq::WakeFiles wake(queuePath() + "-wake");
             wake.sent({"QGPL", "Q"}, false, "");
         },
         "quiet"},
        {"after a holder that answered no entry",
         [&](BoardSlot &slot) {
             ASSERT_TRUE(lock->lockWrite({}, true));
             ASSERT_TRUE(Board::take(slot, board->nextBatch()));
             slot.rc = ZOVDQ_RC_NO_ENTRY;
             slot.redo = 0;
             slot.messageLength = 0;
             slot.dataLength = slot.length = slot.answerKeyLength = slot.hasSender = 0;
             ASSERT_TRUE(Board::finish(slot));
             Board::ring(slot);
             lock->unlockWrite();
             EXPECT_EQ(send("Q", "one"), 0);
         },
         "one"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        pid_t waiter = -1;
        int out = -1;
        BoardSlot &slot = startWaiter("60", waiter, out);
        c.send(slot);
        EXPECT_EQ(readAll(out), c.want);
        EXPECT_EQ(waitProcess(waiter), 0);
        EXPECT_EQ(drain(), Strings{});
        EXPECT_TRUE(allFree());
    }
}

} // namespace
