// A system's embedded store in shards by queue: each queue wholly in the
// file of its shard, one listing over all of them, a store of one file made
// before shards kept as it is, and files that are not the shard they stand
// for refused.
#include "tests/support/read_file.h"
#include "tests/zovdq/home.h"
#include "tests/zovdq/one_file_store.h"
#include "tests/zovdq/process.h"

#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using ShardsTest = ZovdqTest;

// The first column of each row that sql gives in the database file.
std::vector<std::string> rows(const std::string &file, const char *sql) {
    std::vector<std::string> out;
    sqlite3 *db = nullptr;
    EXPECT_EQ(sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_exec(
        db, sql,
        [](void *to, int, char **values, char **) {
            static_cast<std::vector<std::string> *>(to)->push_back(values[0] ? values[0] : "");
            return 0;
        },
        &out, nullptr);
    sqlite3_close(db);
    return out;
}

// The queues' names as ZOVDQ_LISTQUEUES gives them, in its order.
std::vector<std::string> listed() {
    std::vector<std::string> names;
    EXPECT_EQ(ZOVDQ_LISTQUEUES(
                  0, "SYSA",
                  [](void *to, const ZOVDQ_QUEUEINFO *q) {
                      static_cast<std::vector<std::string> *>(to)->push_back(
                          std::string(q->library) + "/" + q->name);
                      return 0;
                  },
                  &names),
              0);
    return names;
}

// The store's database files: the first and the shards made so far.
std::set<std::string> databases(const std::string &root) {
    std::set<std::string> files;
    for (const auto &file : fs::directory_iterator(fs::path(root).parent_path())) {
        std::string path = file.path().string();
        if (path == root ||
            (path.rfind(root + "-shard", 0) == 0 &&
             path.find_first_not_of("0123456789", root.size() + 6) == std::string::npos))
            files.insert(path);
    }
    return files;
}

// Twenty queues in a new store: its first file says how many shards there
// are; each queue's row is in the file of its shard and in no other, and
// its entries with it; the listing has them all in order of library and
// name; a name taken is taken whichever process asks; a deleted queue is
// gone from its shard and from the listing.
TEST_F(ShardsTest, ANewStoreKeepsEachQueueWhollyInItsShard) {
    std::vector<std::string> names;
    for (int i = 0; i < 20; ++i) {
        names.push_back((i % 2 ? "LIBB/Q" : "LIBA/Q") + std::to_string(i));
        ASSERT_EQ(create(names.back().c_str()), 0) << message();
        ASSERT_EQ(send(names.back().c_str(), names.back()), 0) << message();
    }
    EXPECT_EQ(rows(storePath(), "PRAGMA user_version"), std::vector<std::string>{"4"});
    EXPECT_EQ(rows(storePath(), "SELECT shard || '/' || shards FROM shard"),
              std::vector<std::string>{"0/" + std::to_string(ZOVDQ_STORE_SHARDS)});
    std::set<std::string> files = databases(storePath());
    EXPECT_GT(files.size(), 5u) << "twenty queues in more than a few shards";
    for (const std::string &name : names) {
        SCOPED_TRACE(name);
        std::string mine = queuePath(name.c_str());
        EXPECT_TRUE(files.count(mine));
        for (const std::string &file : files) {
            std::string sql =
                "SELECT count(*) FROM queues WHERE library || '/' || name = '" + name + "'";
            EXPECT_EQ(rows(file, sql.c_str()), std::vector<std::string>{file == mine ? "1" : "0"})
                << file;
        }
        std::string sql = "SELECT data FROM entries JOIN queues ON queues.id = queue_id WHERE "
                          "library || '/' || name = '" +
                          name + "'";
        EXPECT_EQ(rows(mine, sql.c_str()), std::vector<std::string>{name});
    }
    std::vector<std::string> ordered = names;
    std::sort(ordered.begin(), ordered.end());
    EXPECT_EQ(listed(), ordered);

    EXPECT_EQ(zovdq({"create", "SYSA", "LIBA/Q0", "--max", "10"}).status, 1)
        << "another process finds the name taken";
    EXPECT_EQ(create("liba/q0"), ZOVDQ_RC_QUEUE_EXISTS);
    ASSERT_EQ(ZOVDQ_DELETE(0, "LIBA/Q0", "SYSA"), 0) << message();
    EXPECT_EQ(rows(queuePath("LIBA/Q0"), "SELECT count(*) FROM queues WHERE name = 'Q0'"),
              std::vector<std::string>{"0"});
    ordered.erase(ordered.begin());
    EXPECT_EQ(listed(), ordered);
    std::string got;
    EXPECT_EQ(receive("LIBA/Q0", got), ZOVDQ_RC_QUEUE_NOT_FOUND);
}

// A store of one file, as the library made every store before shards
// (schema version 3): its queues and entries are where they were, the
// queues created later go into it too, and no shard is made beside it.
TEST_F(ShardsTest, AStoreOfOneFileStaysOneFile) {
    fs::create_directories(home + "/data/zovdq");
    fs::permissions(home + "/data/zovdq", fs::perms::owner_all);
    ASSERT_EQ(Make_One_File_Store(storePath(), "OLD", "kept"), "");
    ASSERT_EQ(rows(storePath(), "PRAGMA user_version"), std::vector<std::string>{"3"});
    std::string got;
    EXPECT_EQ(receive("OLD", got), 0) << message();
    EXPECT_EQ(got, "kept");
    for (int i = 0; i < 20; ++i)
        ASSERT_EQ(create(("Q" + std::to_string(i)).c_str()), 0) << message();
    EXPECT_EQ(rows(storePath(), "SELECT count(*) FROM queues"), std::vector<std::string>{"21"});
    EXPECT_EQ(databases(storePath()), std::set<std::string>{storePath()});
    EXPECT_EQ(rows(storePath(), "PRAGMA user_version"), std::vector<std::string>{"3"});
    EXPECT_EQ(queuePath("Q7"), storePath());
    EXPECT_EQ(listed().size(), 21u);
}

// A file that is not the shard it stands for is refused: a shard named as
// a system's store in the hosts file, another shard's file copied over Q's,
// and the file of Q's shard of another store (as one left behind by a
// store removed without its shards), whose number and count are Q's own.
TEST_F(ShardsTest, AFileThatIsNotTheShardItStandsForIsRefused) {
    ASSERT_EQ(create("Q"), 0) << message();
    ASSERT_EQ(create("Q", 100, 0, 0, 0, "SYSB"), 0) << message("SYSB");
    std::string apart;
    for (int i = 0; apart.empty() && i < 1000; ++i) {
        std::string name = "R" + std::to_string(i);
        if (queuePath(name.c_str()) != queuePath() && queuePath(name.c_str()) != storePath())
            apart = name;
    }
    ASSERT_FALSE(apart.empty()) << "a queue in another shard than Q and the first";
    ASSERT_EQ(create(apart.c_str()), 0) << message();
    std::string shard = queuePath(apart.c_str());
    ASSERT_NE(shard, storePath());

    writeHosts("[SYSC]\nstore = " + shard + "\n");
    EXPECT_EQ(create("X", 10, 0, 0, 0, "SYSC"), ZOVDQ_RC_STORE_ERROR);
    EXPECT_NE(message("SYSC").find("of another store, not a system's store"), std::string::npos)
        << message("SYSC");

    std::string mine = queuePath();
    ASSERT_NE(mine, storePath()) << "Q's shard is not the first";
    for (const std::string &other : {shard, queuePath("Q", "SYSB")}) {
        SCOPED_TRACE(other);
        ASSERT_EQ(ZOVDQ_STOP(0, "SYSA"), 0);
        ASSERT_EQ(ZOVDQ_STOP(0, "SYSB"), 0);
        for (const char *side : {"", "-wal", "-shm"})
            fs::remove(mine + side);
        fs::copy_file(other, mine);
        std::string got;
        EXPECT_EQ(receive("Q", got), ZOVDQ_RC_STORE_ERROR);
        EXPECT_NE(message().find("is not shard"), std::string::npos) << message();
    }
}

} // namespace
