// Several processes on one queue, or spread over several: nothing lost,
// nothing doubled, also when processes are killed in the middle of their
// requests.
#include "tests/support/read_file.h"
#include "tests/zovdq/home.h"
#include "tests/zovdq/pg_host.h"
#include "tests/zovdq/process.h"

#include <chrono>
#include <csignal>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>

namespace {

class StressTest : public StoreTest {
  protected:
    // With withLong, every 7th entry is longer than a slot of the board.
    pid_t sender(const std::string &prefix, long count, bool withLong = false,
                 const std::string &queue = "Q") {
        std::vector<std::string> args = {ZOVDQ_WORKER,
                                         "send",
                                         "SYSA",
                                         queue,
                                         prefix,
                                         std::to_string(count),
                                         home + "/sent-" + prefix};
        if (withLong)
            args.push_back("long");
        return startProcess(args);
    }
    pid_t receiver(int n, int idle, bool retryBusy = false, const std::string &queue = "Q") {
        std::vector<std::string> args = {
            ZOVDQ_WORKER,        "receive", "SYSA", queue, home + "/received-" + std::to_string(n),
            std::to_string(idle)};
        if (retryBusy)
            args.push_back("retry-busy");
        return startProcess(args);
    }
    // Every entry received by the workers or left on the queues, with its
    // count (a killed worker's log may end in part of a line, which is left
    // out); where, the queue each was received from.
    std::map<std::string, int> received(int receivers,
                                        const std::vector<std::string> &queues = {"Q"},
                                        const std::map<int, std::string> &receiverQueue = {},
                                        std::map<std::string, std::string> *where = nullptr) {
        std::map<std::string, int> all;
        for (int n = 0; n < receivers; ++n)
            for (const std::string &e : Read_Whole_Lines(home + "/received-" + std::to_string(n))) {
                ++all[e];
                if (where)
                    (*where)[e] = receiverQueue.at(n);
            }
        for (const std::string &queue : queues)
            for (std::string entry; receive(queue.c_str(), entry) == 0;) {
                ++all[entry];
                if (where)
                    (*where)[entry] = queue;
            }
        return all;
    }
    // Eight senders and eight receivers on one queue, or each pair on a queue
    // of its own (queues 8), killed at random.
    void killAtRandom(bool withLong, bool forced = false, int queues = 1);
    std::set<std::string> sent(const std::vector<std::string> &prefixes) {
        std::set<std::string> all;
        for (const std::string &p : prefixes)
            for (const std::string &e : Read_Whole_Lines(home + "/sent-" + p))
                EXPECT_TRUE(all.insert(e).second) << e;
        return all;
    }
};

// The log's size while processes run, sampled until they have all ended.
off_t largestLog(const std::string &wal, std::vector<pid_t> running) {
    off_t largest = 0;
    while (!running.empty()) {
        struct stat info;
        if (stat(wal.c_str(), &info) == 0)
            largest = std::max(largest, info.st_size);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        for (auto it = running.begin(); it != running.end();) {
            int status = 0;
            if (waitpid(*it, &status, WNOHANG) == *it) {
                EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "worker " << *it;
                it = running.erase(it);
            } else {
                ++it;
            }
        }
    }
    return largest;
}

// Eight senders and eight receivers: every entry once, no request failed
// (the workers report any), the log bounded while they run and truncated
// once they have stopped (each receiver idles 2 s after its last entry; the
// log is the SQLite store's).
TEST_P(StressTest, EveryEntrySentIsReceivedExactlyOnce) {
    ASSERT_EQ(create("Q"), 0);
    std::vector<std::string> prefixes = {"A", "B", "C", "D", "E", "F", "G", "H"};
    std::vector<pid_t> workers;
    for (const std::string &p : prefixes)
        workers.push_back(sender(p, 250));
    for (int n = 0; n < 8; ++n)
        workers.push_back(receiver(n, 2));
    off_t largest = largestLog(queuePath() + "-wal", workers);
    if (!onPostgres()) {
        EXPECT_LT(largest, off_t{64} << 20) << "the log's bound";
        struct stat info;
        EXPECT_TRUE(stat((queuePath() + "-wal").c_str(), &info) != 0 || info.st_size == 0)
            << "the log is truncated once the load stops: " << info.st_size;
    }
    std::set<std::string> sentEntries = sent(prefixes);
    EXPECT_EQ(sentEntries.size(), 2000u) << "every send returned 0";
    std::map<std::string, int> got = received(8);
    for (const auto &[entry, count] : got) {
        EXPECT_EQ(count, 1) << entry << " doubled";
        EXPECT_TRUE(sentEntries.count(entry)) << entry << " was never sent";
    }
    for (const std::string &entry : sentEntries)
        EXPECT_TRUE(got.count(entry)) << entry << " lost";
}

// Eight senders and eight receivers, killed at random and started again; on
// PostgreSQL the server also ends random sessions of theirs.
void StressTest::killAtRandom(bool withLong, bool forced, int queues) {
    constexpr int kWorkers = 8;
    std::vector<std::string> names;
    for (int q = 0; q < queues; ++q) {
        names.push_back(queues == 1 ? "Q" : "Q" + std::to_string(q));
        ASSERT_EQ(
            ZOVDQ_CREATE(0, names.back().c_str(), "SYSA", 8192, 0, forced ? 1 : 0, 0, 0, "stress"),
            0);
    }
    std::mt19937 random(12345);
    std::vector<std::string> prefixes;
    std::map<std::string, std::string> prefixQueue; // each sender's queue
    std::map<int, std::string> receiverQueue;       // each receiver's queue
    std::map<pid_t, std::string> senders;           // running senders and their prefixes
    std::map<pid_t, int> receivers;                 // running receivers and their numbers
    int nextReceiver = 0, receiversKilled = 0;
    // A worker started again takes the place, and the queue, of the one killed.
    auto newSender = [&](const std::string &queue) {
        std::string prefix = "S" + std::to_string(prefixes.size());
        prefixes.push_back(prefix);
        prefixQueue[prefix] = queue;
        senders[sender(prefix, 1000000, withLong, queue)] = prefix;
    };
    auto newReceiver = [&](const std::string &queue) {
        // Sixteen processes started and killed at random on a small, loaded
        // machine can keep the store busy past a receive's one second: such a
        // receive says busy and takes nothing, and the receiver looks again.
        receiverQueue[nextReceiver] = queue;
        receivers[receiver(nextReceiver, 1, true, queue)] = nextReceiver;
        ++nextReceiver;
    };
    for (int i = 0; i < kWorkers; ++i) {
        newSender(names[static_cast<std::size_t>(i % queues)]);
        newReceiver(names[static_cast<std::size_t>(i % queues)]);
    }
    int sessionsEnded = 0;
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(2500);
    while (std::chrono::steady_clock::now() < end) {
        // Pacing between kills, so that they fall at random points of the requests.
        std::this_thread::sleep_for(std::chrono::milliseconds(20 + random() % 60));
        int action = static_cast<int>(random() % (onPostgres() ? 3 : 2));
        if (action == 2) {
            // The server ends a session of a worker, whichever it is doing.
            PgSession admin("postgres", "postgres");
            sessionsEnded += admin.value("SELECT count(pg_terminate_backend(pid)) FROM "
                                         "(SELECT pid FROM pg_stat_activity WHERE datname = $1 "
                                         "AND application_name = 'zovdq' ORDER BY random() "
                                         "LIMIT 1) s",
                                         {database}) == "1";
        } else if (action == 1) {
            auto it = std::next(senders.begin(), static_cast<long>(random() % senders.size()));
            kill(it->first, SIGKILL);
            waitProcess(it->first);
            std::string queue = prefixQueue[it->second];
            senders.erase(it);
            newSender(queue);
        } else {
            auto it = std::next(receivers.begin(), static_cast<long>(random() % receivers.size()));
            kill(it->first, SIGKILL);
            waitProcess(it->first);
            std::string queue = receiverQueue[it->second];
            receivers.erase(it);
            ++receiversKilled;
            newReceiver(queue);
        }
    }
    for (auto &[pid, prefix] : senders) {
        kill(pid, SIGKILL);
        waitProcess(pid);
    }
    for (auto &[pid, n] : receivers)
        EXPECT_EQ(waitProcess(pid), 0) << "receiver " << n;

    std::set<std::string> sentEntries = sent(prefixes);
    std::map<std::string, std::string> where;
    std::map<std::string, int> got = received(nextReceiver, names, receiverQueue, &where);
    EXPECT_GT(sentEntries.size(), 100u) << "the senders got work done";
    for (const auto &[entry, count] : got) {
        EXPECT_EQ(count, 1) << entry << " doubled";
        EXPECT_EQ(entry[0], 'S') << entry;
        // An entry is named <prefix>-<n>: it comes off the queue it was sent to.
        auto sentTo = prefixQueue.find(entry.substr(0, entry.find('-')));
        EXPECT_TRUE(sentTo != prefixQueue.end() && sentTo->second == where[entry])
            << entry << " received from " << where[entry];
    }
    // A receiver killed between its commit and its log line takes one entry
    // with it unseen; no other entry reported sent may be missing.
    int missing = 0;
    for (const std::string &entry : sentEntries)
        missing += got.count(entry) ? 0 : 1;
    EXPECT_LE(missing, receiversKilled);
    std::printf("sent %zu, found %zu, missing %d, receivers killed %d, sessions ended %d\n",
                sentEntries.size(), got.size(), missing, receiversKilled, sessionsEnded);
}

TEST_P(StressTest, KilledProcessesLoseNothingAndDoubleNothing) {
    killAtRandom(false);
}

// The same with every 7th entry longer than a slot of the SQLite store's
// board (its receives are not done for others).
TEST_P(StressTest, KilledProcessesLoseNothingAndDoubleNothingWithEntriesLongerThanABoardSlot) {
    killAtRandom(true);
}

// The same on a forced queue, whose requests share the board's batches too
// (each batch committed with an fsync).
TEST_P(StressTest, KilledProcessesLoseNothingAndDoubleNothingOnAForcedQueue) {
    killAtRandom(false, true);
}

// The same with each sender and receiver pair on a queue of its own, the
// queues in different files of the SQLite store (shards) or the same.
TEST_P(StressTest, KilledProcessesLoseNothingAndDoubleNothingOnQueuesOfTheirOwn) {
    killAtRandom(false, false, 8);
}

ZOVDQ_FOR_EACH_STORE(StressTest);

} // namespace
