// Waiting receives: woken by sends of other processes, timed out, stopped.
#include "tests/zovdq/home.h"
#include "tests/zovdq/process.h"

#include <chrono>
#include <future>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;
using WaitTest = StoreTest;

TEST_P(WaitTest, WaitTimesOutAfterItsTimeAndNotMuchLater) {
    ASSERT_EQ(create("Q"), 0);
    std::string got;
    auto start = Clock::now();
    EXPECT_EQ(receive("Q", got, 1), ZOVDQ_RC_NO_ENTRY);
    auto took = Clock::now() - start;
    // The receive may not give up before its full second, so the lower bound is exact. The upper
    // one leaves four seconds for a slow machine.
    EXPECT_GE(took, std::chrono::seconds(1));
    EXPECT_LT(took, std::chrono::seconds(5));
    EXPECT_NE(message().find("within 1 seconds"), std::string::npos) << message();
}

TEST_P(WaitTest, WaitingReceiveWakesOnASendOfAnotherProcess) {
    ASSERT_EQ(create("Q"), 0);
    // The clock starts before the sender process does, so the measured time includes the tool's
    // start.
    auto start = Clock::now();
    pid_t sender = startProcess({ZOVDQ_TOOL, "send", "SYSA", "Q", "--data", "WAKE UP"});
    std::string got;
    // The send may be committed before this receive begins or while it waits, and both orders must
    // give the entry. The 60-second wait is twice the limit checked below, so an entry noticed
    // only at the time-out fails the test.
    ASSERT_EQ(receive("Q", got, 60), 0) << message();
    EXPECT_EQ(got, "WAKE UP");
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(30)) << "woken, not timed out";
    EXPECT_EQ(waitProcess(sender), 0);
}

TEST_P(WaitTest, ToolWaitingForeverWakesOnASendFromHere) {
    ASSERT_EQ(create("Q"), 0);
    int out = -1;
    pid_t receiver = startProcess({ZOVDQ_TOOL, "receive", "SYSA", "Q", "--wait", "-1"}, &out);
    ASSERT_EQ(send("Q", "FOR YOU"), 0);
    std::string got;
    char buf[256];
    ssize_t n;
    // Output can come in pieces, so this reads on until the receiver closes its end. The loop has
    // no time limit of its own: a receiver that never wakes holds the test here.
    while ((n = read(out, buf, sizeof buf)) > 0)
        got.append(buf, static_cast<std::size_t>(n));
    close(out);
    EXPECT_EQ(waitProcess(receiver), 0);
    EXPECT_EQ(got, "FOR YOU");
}

TEST_P(WaitTest, KeyedWaitIsWokenOnlyByAMatchingKey) {
    ASSERT_EQ(createKeyed("KQ", 2), 0);
    auto waiter = std::async(std::launch::async, [] {
        std::string got, key;
        char buf[16], sender[36], recKey[300];
        uint32_t length = sizeof buf;
        int16_t rc =
            ZOVDQ_RECEIVEKEYED(0, "KQ", "SYSA", 30, "BB", "EQ", 0, buf, &length, recKey, sender);
        return rc == 0 ? std::string(buf, length) : "rc " + std::to_string(rc);
    });
    pid_t a = startProcess({ZOVDQ_TOOL, "send", "SYSA", "KQ", "--key", "AA", "--data", "a"});
    // The AA entry is in the queue before BB is sent. A waiter that ignored its key could take it
    // and return "a" instead of "b".
    EXPECT_EQ(waitProcess(a), 0);
    pid_t b = startProcess({ZOVDQ_TOOL, "send", "SYSA", "KQ", "--key", "BB", "--data", "b"});
    EXPECT_EQ(waiter.get(), "b");
    EXPECT_EQ(waitProcess(b), 0);
    std::string got, key;
    ASSERT_EQ(receiveKeyed("KQ", "AA", "EQ", got, key), 0);
    EXPECT_EQ(got, "a");
}

TEST_P(WaitTest, StopWakesAReceiveWaitingInAnotherThread) {
    ASSERT_EQ(create("Q"), 0);
    // The 20-second wait bounds the loop below: a receive that no stop reaches ends with
    // ZOVDQ_RC_NO_ENTRY, which fails the last check.
    auto waiter = std::async(std::launch::async, [] {
        std::string got;
        return receive("Q", got, 20);
    });
    // The waiter may not have begun yet; stop again until it has ended.
    do
        ASSERT_EQ(ZOVDQ_STOP(0, "SYSA"), 0);
    while (waiter.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready);
    EXPECT_EQ(waiter.get(), ZOVDQ_RC_STOPPED);
}

TEST_P(WaitTest, ThreadsShareAConversation) {
    ASSERT_EQ(create("Q", 100), 0);
    constexpr int kEach = 50;
    auto receiver = std::async(std::launch::async, [] {
        int got = 0;
        std::string entry;
        // Ends at 2 * 50 = 100 entries or at the first failure, so a lost entry shows as a lower
        // count after ten seconds without one.
        while (got < 2 * kEach && receive("Q", entry, 10) == 0)
            ++got;
        return got;
    });
    std::thread senders[2];
    for (auto &t : senders)
        t = std::thread([] {
            for (int i = 0; i < kEach; ++i)
                EXPECT_EQ(send("Q", "x"), 0);
        });
    for (auto &t : senders)
        t.join();
    EXPECT_EQ(receiver.get(), 2 * kEach);
}

ZOVDQ_FOR_EACH_STORE(WaitTest);

} // namespace
