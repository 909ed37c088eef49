// Many clients of one store: a stalled lock holder makes writers wait within
// their own limits and readers not at all; a dead one frees the lock; a
// query writes nothing; a store of a newer schema is refused.
#include "tests/zovdq/home.h"
#include "tests/zovdq/process.h"

#include <chrono>
#include <csignal>
#include <future>
#include <utility>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;
using ContentionTest = ZovdqTest;

// A process that holds the store's write lock, stopped as a stalled holder is.
pid_t holdLock(const std::string &store) {
    int out = -1;
    pid_t pid = startProcess({ZOVDQ_LOCK_HOLDER, store}, &out);
    char buf[8] = {};
    EXPECT_EQ(read(out, buf, 5), 5) << "the holder took the lock";
    close(out);
    kill(pid, SIGSTOP);
    return pid;
}

TEST_F(ContentionTest, StalledHolderMakesWritersWaitWithinTheirLimitsAndReadersNot) {
    ASSERT_EQ(create("Q"), 0);
    ASSERT_EQ(send("Q", "first"), 0);
    pid_t holder = holdLock(queuePath());
    // A send waits for the lock (up to the busy limit, 10 s) ...
    pid_t sender = startProcess({ZOVDQ_TOOL, "send", "SYSA", "Q", "--data", "second"});

    auto r = zovdq({"query", "SYSA", "Q"});
    EXPECT_EQ(r.status, 0) << "a query takes no write lock: " << r.err;

    auto start = Clock::now();
    r = zovdq({"receive", "SYSA", "Q", "--wait", "2"});
    auto took = Clock::now() - start;
    EXPECT_NE(r.err.find("return code 41"), std::string::npos) << r.err;
    EXPECT_GE(took, std::chrono::seconds(2));
    EXPECT_LT(took, std::chrono::seconds(8)) << "its wait time, not the busy limit";

    // ... and goes through once the holder dies, which frees the lock.
    kill(holder, SIGKILL);
    waitProcess(holder);
    EXPECT_EQ(waitProcess(sender), 0);
    std::string got;
    EXPECT_EQ(receive("Q", got), 0) << message();
    EXPECT_EQ(got, "first");
    EXPECT_EQ(receive("Q", got), 0) << message();
    EXPECT_EQ(got, "second");
}

// A stalled holder of one shard's write lock holds up only the queues of
// that shard: a queue in another shard is created, sent to, received from,
// cleared and deleted, and the system listed, while Q's lock stays held.
TEST_F(ContentionTest, AStalledHolderOfOneShardHoldsUpNoOtherShard) {
    ASSERT_EQ(create("Q"), 0);
    std::string apart;
    for (int i = 0; apart.empty() && i < 1000; ++i)
        if (std::string name = "R" + std::to_string(i); queuePath(name.c_str()) != queuePath())
            apart = name;
    ASSERT_FALSE(apart.empty()) << "a queue in another shard than Q";
    pid_t holder = holdLock(queuePath());
    const char *r = apart.c_str();
    EXPECT_EQ(create(r), 0) << message();
    EXPECT_EQ(send(r, "through"), 0) << message();
    std::string got;
    EXPECT_EQ(receive(r, got), 0) << message();
    EXPECT_EQ(got, "through");
    EXPECT_EQ(send(r, "cleared"), 0) << message();
    EXPECT_EQ(ZOVDQ_CLEAR(0, r, "SYSA"), 0) << message();
    auto listing = zovdq({"list", "SYSA"});
    EXPECT_EQ(listing.status, 0) << listing.err;
    EXPECT_NE(listing.out.find("QGPL/Q "), std::string::npos) << listing.out;
    EXPECT_EQ(ZOVDQ_DELETE(0, r, "SYSA"), 0) << message();
    kill(holder, SIGKILL);
    waitProcess(holder);
    EXPECT_EQ(send("Q", "after"), 0) << message();
}

// A writer outside the library (a tester with sqlite3 on the store) holds
// SQLite's own lock, which the write lock does not see: it holds no request
// past its limit. A receive that could not look at its queue in time says
// that the store stayed locked (not that the queue had no entry), and a
// query, a read, is not held up at all.
TEST_F(ContentionTest, WriterOutsideTheLibraryHoldsNoRequestPastItsLimit) {
    ASSERT_EQ(create("Q"), 0);
    sqlite3 *outside = nullptr;
    ASSERT_EQ(sqlite3_open(queuePath().c_str(), &outside), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(outside, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);

    uint32_t max = 0;
    int16_t n = 0;
    char description[ZOVDQ_DESCRIPTION_AREA_SIZE];
    EXPECT_EQ(ZOVDQ_QUERY(0, "Q", "SYSA", &max, &n, &n, &n, description, &n), 0) << message();
    auto receiving = std::async(std::launch::async, [] {
        std::string got;
        int rc = receive("Q", got, 1);
        return std::pair{rc, message()};
    });
    // The tester holds the lock far past the receive's second, though not
    // past the busy limit (10 s): a receive still waiting when it lets go
    // would find the queue empty.
    receiving.wait_for(std::chrono::seconds(8));
    sqlite3_exec(outside, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(outside);
    auto [rc, text] = receiving.get();
    EXPECT_EQ(rc, ZOVDQ_RC_STORE_BUSY) << text;
    EXPECT_NE(text.find("stayed locked by another process"), std::string::npos) << text;
}

TEST_F(ContentionTest, QueriesWriteNothing) {
    ASSERT_EQ(zovdq({"create", "SYSA", "Q", "--max", "10"}).status, 0);
    struct stat before[2], after[2];
    std::string files[2] = {queuePath(), queuePath() + "-wal"};
    for (int i = 0; i < 2; ++i)
        ASSERT_EQ(stat(files[i].c_str(), &before[i]), 0) << files[i];
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(zovdq({"query", "SYSA", "Q"}).status, 0);
    for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(stat(files[i].c_str(), &after[i]), 0);
        EXPECT_EQ(after[i].st_size, before[i].st_size) << files[i];
        EXPECT_EQ(after[i].st_mtim.tv_nsec, before[i].st_mtim.tv_nsec) << files[i];
    }
}

TEST_F(ContentionTest, StoreOfANewerSchemaIsRefused) {
    ASSERT_EQ(create("Q"), 0);
    ASSERT_EQ(ZOVDQ_STOP(0, "SYSA"), 0);
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(storePath().c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "PRAGMA user_version=99", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    auto r = zovdq({"query", "SYSA", "Q"});
    EXPECT_NE(r.err.find("return code 45"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("schema version 99"), std::string::npos) << r.err;
}

} // namespace
