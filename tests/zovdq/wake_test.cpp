// Exact wakes: a send wakes only the receives waiting on its queue (and on
// its key, for a receive that searches for an equal key); deleting the queue
// wakes them all. Watched here through the store's wake files, with the
// sends made by the tool as processes.
#include "tests/zovdq/home.h"
#include "zovdq/sqlite/wake_files.h"

#include <chrono>
#include <cstdlib>
#include <functional>
#include <sqlite3.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

using zovdq::FileWatch;

// How long the receives of WaitingReceivesTakeAtOnce... may wait.
constexpr int32_t kWait = 20;

using Clock = std::chrono::steady_clock;
using WakeTest = ZovdqTest;

// Runs the tool (arguments without quotes) as a process; its request is
// committed when this returns.
void tool(const std::string &args) {
    ASSERT_EQ(std::system((std::string(ZOVDQ_TOOL) + " " + args).c_str()), 0) << args;
}

FileWatch::Woke waitFor(FileWatch &watch, std::chrono::milliseconds within) {
    zovdq::StopSignal stop;
    return watch.wait(Clock::now() + within, false, stop);
}

// A send wakes the receives waiting on its queue (and key) and no others.
TEST_F(WakeTest, SendWakesOnlyTheWatchersOfItsQueueAndKey) {
    ASSERT_EQ(create("A"), 0);
    ASSERT_EQ(create("B"), 0);
    ASSERT_EQ(createKeyed("K", 2), 0);
    // Each queue's wake files are beside the file that holds it.
    zovdq::WakeFiles wakeA(queuePath("A") + "-wake"), wake(queuePath("K") + "-wake");
    const std::chrono::milliseconds nothing(200), surely(30000);

    FileWatch &onA = FileWatch::forThisThread({wakeA.arm({"QGPL", "A"})});
    tool("send SYSA B --data b");
    EXPECT_EQ(waitFor(onA, nothing), FileWatch::Woke::TimedOut) << "a send to B";
    tool("send SYSA A --data a");
    EXPECT_EQ(waitFor(onA, surely), FileWatch::Woke::Changed) << "a send to A";

    std::string fileAA = wake.arm({"QGPL", "K"}, "AA");
    std::string other = "AB";
    while (wake.arm({"QGPL", "K"}, other) == fileAA)
        ++other[1]; // a key of another group
    FileWatch &onAA = FileWatch::forThisThread({fileAA});
    tool("send SYSA K --key " + other + " --data x");
    EXPECT_EQ(waitFor(onAA, nothing), FileWatch::Woke::TimedOut) << "another key";
    tool("send SYSA K --key AA --data x");
    EXPECT_EQ(waitFor(onAA, surely), FileWatch::Woke::Changed) << "its key";

    FileWatch &onAny = FileWatch::forThisThread({wake.arm({"QGPL", "K"})});
    tool("send SYSA K --key " + other + " --data x");
    EXPECT_EQ(waitFor(onAny, surely), FileWatch::Woke::Changed) << "any key, for order GT";

    FileWatch &again = FileWatch::forThisThread({fileAA});
    tool("delete SYSA K");
    EXPECT_EQ(waitFor(again, surely), FileWatch::Woke::Changed) << "the queue deleted";
    FileWatch::forThisThread({});
}

// A receive's watch stays set after it, and its wake file is not made again
// on the next wait; one removed meanwhile is made again by the next wait
// (which then wakes on a send, not by looking now and then).
TEST_F(WakeTest, AWakeFileRemovedBetweenWaitsIsMadeAgainByTheNextWait) {
    ASSERT_EQ(create("Q"), 0);
    std::string entry;
    ASSERT_EQ(receive("Q", entry, 1), ZOVDQ_RC_NO_ENTRY);
    std::string file = queuePath() + "-wake/QGPL,Q";
    ASSERT_EQ(::unlink(file.c_str()), 0);
    int16_t rc = -1;
    std::thread waiter([&] { rc = receive("Q", entry, 60); });
    struct stat info;
    auto guard = Clock::now() + std::chrono::seconds(30);
    while (::stat(file.c_str(), &info) != 0 && Clock::now() < guard)
        std::this_thread::yield();
    EXPECT_EQ(::stat(file.c_str(), &info), 0) << "the waiting receive made its wake file";
    tool("send SYSA Q --data woke");
    waiter.join();
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(entry, "woke");
}

// A waiting receive after one that took the last entry (or found none),
// on a thread whose watch stayed set, does not look again when no send
// woke the watch since; each must still take at once what other processes
// sent between them, and one that waits looks at its deadline all the same.
TEST_F(WakeTest, WaitingReceivesTakeAtOnceWhatWasSentBetweenThem) {
    ASSERT_EQ(create("Q"), 0);
    ASSERT_EQ(createKeyed("K", 2), 0);
    zovdq::WakeFiles wake(queuePath("K") + "-wake");
    using Receive = std::function<int16_t(std::string &)>;
    auto atOnce = [&](const Receive &receiveOne, const std::string &want, const char *what) {
        auto start = Clock::now();
        std::string got;
        EXPECT_EQ(receiveOne(got), 0) << what;
        EXPECT_EQ(got, want) << what;
        EXPECT_LT(Clock::now() - start, std::chrono::seconds(kWait / 2))
            << what << ": taken at once, not at the deadline";
    };
    Receive plain = [&](std::string &got) { return receive("Q", got, kWait); };
    // A wait that timed out leaves this thread's watch set on the queue's file.
    std::string got;
    ASSERT_EQ(receive("Q", got, 1), ZOVDQ_RC_NO_ENTRY);
    tool("send SYSA Q --data one");
    atOnce(plain, "one", "the only entry");
    tool("send SYSA Q --data two");
    atOnce(plain, "two", "sent after the last was taken");
    tool("send SYSA Q --data three");
    tool("send SYSA Q --data four");
    atOnce(plain, "three", "the first of two");
    atOnce(plain, "four", "the second of two");

    // An entry stored with no wake (as by a sender killed between its commit
    // and its wake) is found by the look at the deadline.
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(queuePath().c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db,
                           "INSERT INTO entries(queue_id, data) SELECT id, CAST('quiet' AS BLOB) "
                           "FROM queues WHERE name = 'Q'",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    EXPECT_EQ(receive("Q", got, 1), 0) << "the look at the deadline";
    EXPECT_EQ(got, "quiet");

    // Keys whose equal-key receives wait on one file: a receive that took
    // the last of one key still finds the other's entry.
    std::string same = "AB";
    while (wake.fileOf({"QGPL", "K"}, same) != wake.fileOf({"QGPL", "K"}, "AA"))
        ++same[1];
    auto keyed = [&](std::string key, int32_t wait = kWait) -> Receive {
        return [&, key, wait](std::string &out) {
            char buf[16], sender[36], recKey[300];
            uint32_t length = sizeof buf;
            int16_t rc = ZOVDQ_RECEIVEKEYED(0, "K", "SYSA", wait, key.c_str(), "EQ", 0, buf,
                                            &length, recKey, sender);
            out.assign(buf, rc == 0 ? length : 0);
            return rc;
        };
    };
    ASSERT_EQ(keyed("AA", 1)(got), ZOVDQ_RC_NO_ENTRY);
    tool("send SYSA K --key " + same + " --data other");
    tool("send SYSA K --key AA --data mine");
    atOnce(keyed("AA"), "mine", "its key");
    atOnce(keyed(same), "other", "another key of the same group");
}

} // namespace
