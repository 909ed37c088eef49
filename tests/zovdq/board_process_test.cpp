// The request board under processes: entries longer than a slot among short
// ones, and a lock holder stopped between sealing its batch and committing
// it (stopped by strace at its commit's first write to the log).
#include "tests/support/read_file.h"
#include "tests/zovdq/board_fixture.h"
#include "tests/zovdq/process_run.h"
#include "zovdq/sqlite/board.h"
#include "zovdq/sqlite/lock_file.h"

#include <chrono>
#include <cstdlib>
#include <csignal>
#include <fstream>
#include <map>
#include <thread>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;
using zovdq::Board;
using zovdq::BoardSlot;
using zovdq::SlotState;
using Strings = std::vector<std::string>;

class BoardProcessTest : public BoardFixture {
  protected:
    void SetUp() override {
        ZovdqTest::SetUp();
        ASSERT_EQ(create("Q", 8192), 0);
        openBoard();
    }
};

// Two senders (every 7th entry 4,000 bytes, the others short) and two
// receivers that wait 1 s: each long entry is taken by its receiver itself,
// every send returns 0, every entry arrives once and whole, and the board
// is left whole.
TEST_F(BoardProcessTest, EntriesLongerThanASlotAmongShortOnesAllArriveOnceAndWhole) {
    constexpr long kCount = 2000;
    std::vector<pid_t> senders, receivers;
    for (const char *prefix : {"A", "B"})
        senders.push_back(startProcess({ZOVDQ_WORKER, "send", "SYSA", "Q", prefix,
                                        std::to_string(kCount), home + "/sent-" + prefix, "long"}));
    for (int n = 0; n < 2; ++n)
        receivers.push_back(
            startProcess({ZOVDQ_WORKER, "receive", "SYSA", "Q",
                          home + "/received-" + std::to_string(n), "1", "retry-busy"}));
    for (pid_t pid : senders)
        EXPECT_EQ(waitProcess(pid), 0) << "a send failed (the worker says which)";
    for (pid_t pid : receivers)
        EXPECT_EQ(waitProcess(pid), 0) << "a receive failed or got a damaged entry";
    std::map<std::string, int> got;
    for (const char *log : {"/received-0", "/received-1"})
        for (const std::string &entry : Read_Lines(home + log))
            ++got[entry];
    for (const std::string &entry : drain())
        ++got[entry.substr(0, entry.find(' '))];
    std::size_t sent = 0;
    for (const char *prefix : {"A", "B"})
        for (const std::string &entry : Read_Lines(home + "/sent-" + prefix)) {
            ++sent;
            EXPECT_EQ(got[entry], 1) << entry;
        }
    EXPECT_EQ(sent, 2 * kCount);
    EXPECT_EQ(got.size(), 2 * kCount) << "nothing that was not sent";
    EXPECT_TRUE(allFree());
}

// A receive waiting 60 s becomes the lock holder of its own request and of
// a second process's; strace stops it (SIGSTOP) at its commit's first write
// to the log, after it sealed both. The second request returns by its own
// limit with what is true, and once the holder goes on and commits, a
// receive's entry is back in its place and a send's entry is stored once.
TEST_F(BoardProcessTest, ARequestWhoseHolderStoppedBeforeCommittingReturnsByItsLimit) {
    if (access("/usr/bin/strace", X_OK) != 0)
        GTEST_SKIP() << "needs strace";
    struct Case {
        Strings request; // the second process's
        const char *says;
        Strings left; // on the queue once the holder has committed
    };
    const Case cases[] = {
        // The receive's limit is the send's (the busy limit), time enough on
        // a loaded machine for the traced holder to seal both requests first.
        {{"receive", "SYSA", "Q", "--wait", "10"}, "return code 41", {"two", "three"}},
        {{"send", "SYSA", "Q", "--data", "four"}, "return code 49", {"two", "three", "four"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.says);
        // The second poster may find the lock free in the moment between the
        // test's letting it go and the first poster's taking it; it then does
        // both requests itself, nothing is stopped, and the run is made again.
        for (int attempt = 1;; ++attempt) {
            for (const char *entry : {"one", "two", "three"})
                ASSERT_EQ(send("Q", entry), 0);
            ASSERT_TRUE(lock->lockWrite({}, true));
            int out = -1;
            std::string wal = queuePath() + "-wal";
            // (LeakSanitizer, in a sanitized build, cannot run under a tracer.)
            const char *asan = getenv("ASAN_OPTIONS");
            std::string noLeaks =
                std::string("ASAN_OPTIONS=") + (asan ? asan : "") + ":detect_leaks=0";
            pid_t tracer = startProcess({"/usr/bin/strace", "-f", "-qq", "-o", "/dev/null", "-E",
                                         noLeaks, "-e", "trace=pwrite64,write", "-e",
                                         "inject=pwrite64,write:signal=SIGSTOP:when=1", "-P", wal,
                                         ZOVDQ_TOOL, "receive", "SYSA", "Q", "--wait", "60"},
                                        &out);
            BoardSlot &first = posted(1);
            pid_t holder = Board::poster(first);
            // The guard only ends a run that would otherwise hang.
            Strings args = {"/usr/bin/timeout", "-s", "KILL", "120", ZOVDQ_TOOL};
            args.insert(args.end(), c.request.begin(), c.request.end());
            ProcessResult second;
            std::thread other([&] { second = runProcess(args); });
            BoardSlot &next = posted(2);
            lock->unlockWrite();
            board->wakeNext(); // the first poster takes the lock and does both
            other.join();
            if (attempt < 5 && !stopped(holder) && Board::state(next) != SlotState::GivenUp) {
                kill(holder, SIGCONT);
                char buf[256];
                while (read(out, buf, sizeof buf) > 0) {
                }
                close(out);
                EXPECT_EQ(waitProcess(tracer), 0);
                drain();
                ASSERT_TRUE(allFree());
                continue;
            }
            EXPECT_NE(second.err.find(c.says), std::string::npos) << second.status << second.err;
            EXPECT_TRUE(stopped(holder)) << "the holder is stopped, not done";
            EXPECT_EQ(Board::state(first), SlotState::Sealed);
            EXPECT_EQ(Board::state(next), SlotState::GivenUp);
            kill(holder, SIGCONT);
            std::string got;
            char buf[256];
            for (ssize_t n; (n = read(out, buf, sizeof buf)) > 0;)
                got.append(buf, static_cast<std::size_t>(n));
            close(out);
            EXPECT_EQ(waitProcess(tracer), 0);
            EXPECT_EQ(got, "one");
            EXPECT_EQ(drain(), c.left);
            EXPECT_TRUE(allFree());
            break;
        }
    }
}

} // namespace
