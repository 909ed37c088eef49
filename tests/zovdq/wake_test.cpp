// Exact wakes: a send wakes only the receives waiting on its queue (and on
// its key, for a receive that searches for an equal key); deleting the queue
// wakes them all. Watched here through the store's wake files, with the
// sends made by the tool as processes.
#include "tests/zovdq/home.h"
#include "zovdq/sqlite/wake_files.h"

#include <chrono>
#include <cstdlib>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

using zovdq::FileWatch;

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

} // namespace
