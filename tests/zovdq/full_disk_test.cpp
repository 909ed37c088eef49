// A full disk: sends are refused cleanly, and receive, query, clear and
// delete still work, so the queues can be drained, and the store is whole
// after. The disk is a small tmpfs, which only root may mount: as root (as
// CI runs) the test runs; otherwise it is reported skipped, with the reason.
#include "tests/zovdq/home.h"
#include "tests/zovdq/process.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <regex>
#include <sqlite3.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class FullDiskTest : public ZovdqTest {
  protected:
    void SetUp() override {
        ZovdqTest::SetUp();
        if (geteuid() != 0)
            GTEST_SKIP() << "needs root to mount a small tmpfs as the full disk";
        disk = home + "/disk";
        ASSERT_EQ(mkdir(disk.c_str(), 0700), 0);
        if (mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=12m,mode=0700") != 0)
            GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(errno);
        mounted = true;
        dataHome = disk;
        setenv("XDG_DATA_HOME", disk.c_str(), 1);
    }
    void TearDown() override {
        ZovdqTest::TearDown(); // stops the conversations, closing the store
        if (mounted)
            umount2(disk.c_str(), MNT_DETACH);
    }
    // Sends entries of 60,000 bytes to the queue until the disk is full.
    int fill(const char *queue) {
        const std::string entry(60000, 'e');
        int sent = 0, rc = 0;
        while (sent < 1000 && (rc = send(queue, entry)) == 0)
            ++sent;
        EXPECT_EQ(rc, ZOVDQ_RC_STORE_FULL) << message();
        return sent;
    }
    // SQLite's own check of each database of the store (its shards), with
    // the conversation stopped: "ok" when all are whole.
    std::string integrity() {
        EXPECT_EQ(ZOVDQ_STOP(0, "SYSA"), 0);
        std::string root = storePath();
        std::string all;
        int files = 0;
        for (const auto &file : std::filesystem::directory_iterator(disk + "/zovdq")) {
            std::string path = file.path().string();
            bool shard = path.compare(0, root.size(), root) == 0 &&
                         std::regex_match(path.substr(root.size()), std::regex("-shard[0-9]+"));
            if (path != root && !shard)
                continue;
            ++files;
            sqlite3 *db = nullptr;
            EXPECT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
            std::string check;
            sqlite3_exec(
                db, "PRAGMA integrity_check",
                [](void *out, int, char **values, char **) {
                    *static_cast<std::string *>(out) += values[0] ? values[0] : "";
                    return 0;
                },
                &check, nullptr);
            sqlite3_close(db);
            if (check != "ok")
                all += path + ": " + check + "\n";
        }
        EXPECT_GT(files, 0);
        return all.empty() ? "ok" : all;
    }
    std::string disk;
    bool mounted = false;
};

TEST_F(FullDiskTest, SendsAreRefusedAndTheQueuesCanStillBeDrained) {
    ASSERT_EQ(create("Q", 65536), 0);
    ASSERT_EQ(create("OTHER", 65536), 0);
    const std::string entry(60000, 'e');
    int sent = 0, rc = 0;
    for (int i = 0; i < 1000 && (rc = send(i % 4 ? "Q" : "OTHER", entry)) == 0; ++i)
        ++sent;
    EXPECT_EQ(rc, ZOVDQ_RC_STORE_FULL) << message();
    EXPECT_GT(sent, 20);
    EXPECT_EQ(send("Q", entry), ZOVDQ_RC_STORE_FULL) << "the reserve is not for sends";
    ASSERT_EQ(ZOVDQ_STOP(0, "SYSA"), 0);

    EXPECT_EQ(zovdq({"query", "SYSA", "Q"}).status, 0);
    auto r = zovdq({"receive", "SYSA", "Q"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, entry);
    r = zovdq({"delete", "SYSA", "OTHER"});
    EXPECT_EQ(r.status, 0) << "delete on a full disk: " << r.err;
    int received = 1;
    std::string got;
    while ((rc = receive("Q", got)) == 0)
        ++received;
    EXPECT_EQ(rc, ZOVDQ_RC_NO_ENTRY) << message();
    EXPECT_EQ(received, sent - (sent + 3) / 4) << "every entry sent to Q";
    EXPECT_EQ(zovdq({"clear", "SYSA", "Q"}).status, 0);
    EXPECT_EQ(send("Q", "after"), 0) << "room again once drained: " << message();
    EXPECT_EQ(integrity(), "ok");
}

// On a full disk a queue whose shard has no file yet cannot be created
// (the new file has no room): it gets STORE_FULL, or STORE_ERROR when not
// even the shard's lock file could be made, with nothing half made that a
// later create trips over; once the disk is drained it is created, in its
// own shard, and used.
TEST_F(FullDiskTest, AQueueInAShardNotMadeYetIsCreatedOnceThereIsRoom) {
    ASSERT_EQ(create("Q", 65536), 0);
    std::string apart;
    for (int i = 0; apart.empty() && i < 1000; ++i)
        if (std::string name = "R" + std::to_string(i);
            queuePath(name.c_str()) != queuePath() && queuePath(name.c_str()) != storePath())
            apart = name;
    ASSERT_FALSE(apart.empty());
    EXPECT_GT(fill("Q"), 100);
    int16_t rc = create(apart.c_str(), 65536);
    EXPECT_TRUE(rc == ZOVDQ_RC_STORE_FULL || rc == ZOVDQ_RC_STORE_ERROR) << rc << " " << message();
    EXPECT_EQ(ZOVDQ_CLEAR(0, "Q", "SYSA"), 0) << message();
    ASSERT_EQ(create(apart.c_str(), 65536), 0) << message();
    EXPECT_EQ(send(apart.c_str(), "there"), 0) << message();
    std::string got;
    EXPECT_EQ(receive(apart.c_str(), got), 0) << message();
    EXPECT_EQ(got, "there");
    EXPECT_EQ(integrity(), "ok");
}

// A queue that holds most of a full disk is cleared, or deleted, at once,
// with no entry received first, and gives its room back to sends.
TEST_F(FullDiskTest, AFullQueueIsClearedOrDeletedAndItsRoomComesBack) {
    for (bool deleting : {false, true}) {
        SCOPED_TRACE(deleting ? "delete" : "clear");
        ASSERT_EQ(create("Q", 65536), 0) << message();
        EXPECT_GT(fill("Q"), 100);
        if (deleting) {
            EXPECT_EQ(ZOVDQ_DELETE(0, "Q", "SYSA"), 0) << message();
            ASSERT_EQ(create("Q", 65536), 0) << message();
        } else {
            EXPECT_EQ(ZOVDQ_CLEAR(0, "Q", "SYSA"), 0) << message();
        }
        std::string got;
        EXPECT_EQ(receive("Q", got), ZOVDQ_RC_NO_ENTRY) << message();
        EXPECT_GT(fill("Q"), 100) << "the room came back";
        ASSERT_EQ(ZOVDQ_DELETE(0, "Q", "SYSA"), 0) << message();
        EXPECT_EQ(integrity(), "ok");
    }
}

} // namespace
