// home.cpp: the per-test directories and helpers.
#include "tests/zovdq/home.h"

#include "tests/zovdq/pg_host.h"
#include "zovdq/names.h"
#include "zovdq/sqlite/shards.h"

#include <sqlite3.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

// Gives each test a temporary directory, points the XDG variables at it so that the library and
// the processes a test starts keep their files there, and wraps the library's calls in short
// helpers. StoreTest builds on this: its SetUp needs home to be set first, then prepares a
// PostgreSQL database or a SQLite folder and writes the hosts file. Teardown runs the other way,
// stopping conversations before their files or database go.
void ZovdqTest::SetUp() {
    homeDir_ = std::make_unique<TempDir>();
    ASSERT_FALSE(homeDir_->path().empty());
    home = homeDir_->path().string();
    // Only the path is set, the folder is not made: some hosts tests check that a refused request
    // leaves it absent.
    dataHome = home + "/data";
    setenv("XDG_DATA_HOME", dataHome.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home + "/config").c_str(), 1);
}

void ZovdqTest::TearDown() {
    // A conversation opened in this process for a system outside these three is not stopped here.
    for (const char *system : {"SYSA", "SYSB", "SYSC"})
        ZOVDQ_STOP(0, system);
    homeDir_.reset();
}

void StoreTest::SetUp() {
    ZovdqTest::SetUp();
    if (onPostgres()) {
        ASSERT_FALSE(clusterSocket().empty())
            << "no PostgreSQL cluster: the test run starts it (ctest, fixture zovdq_pg)";
        database = createDatabase();
        ASSERT_TRUE(PgSession(database, kRoleA).ok()) << "database " << database;
    } else {
        // SYSB's section names a store file in this folder, and a named store whose folder is
        // missing is refused.
        std::filesystem::create_directories(home + "/data/zovdq");
    }
    writeHosts("");
}

void StoreTest::TearDown() {
    ZovdqTest::TearDown();
    // Empty on SQLite, and when SetUp stopped before making a database.
    if (!database.empty())
        dropDatabase(database);
}

void StoreTest::writeHosts(const std::string &extra) const {
    std::string sections;
    if (onPostgres()) {
        for (auto [system, role] : {std::pair{"SYSA", kRoleA}, {"SYSB", kRoleB}})
            sections += std::string("[") + system +
                        "]\nstore = postgresql\nconninfo = " + conninfo(database, role) + "\n";
    } else {
        // SYSA has no section here and falls to its default store, the same file that SYSB names
        // under another profile.
        sections = "[SYSB]\nstore = " + storePath() + "\nprofile = other\n";
    }
    ZovdqTest::writeHosts(sections + extra);
}

std::string storeKindName(const ::testing::TestParamInfo<StoreKind> &info) {
    return info.param == StoreKind::Postgresql ? "Postgresql" : "Sqlite";
}

void PrintTo(StoreKind kind, std::ostream *out) {
    *out << (kind == StoreKind::Postgresql ? "PostgreSQL" : "SQLite");
}

std::string ZovdqTest::message(const char *system) {
    char text[ZOVDQ_MESSAGE_SIZE];
    // Stays negative if the call sets no length, which also gives "(no message)".
    int16_t length = -1;
    if (ZOVDQ_GETMESSAGE(0, system, text, &length) != 0 || length < 0)
        return "(no message)";
    return std::string(text, static_cast<std::size_t>(length));
}

void ZovdqTest::writeHosts(const std::string &text) const {
    std::filesystem::create_directories(home + "/config/zovdq");
    std::ofstream(home + "/config/zovdq/hosts.conf") << text;
}

std::string ZovdqTest::storePath(const char *system) const {
    return dataHome + "/zovdq/" + system + ".db";
}

std::string ZovdqTest::queuePath(const char *queue, const char *system) const {
    std::string root = storePath(system);
    int count = 1; // a store of one file has no table of shards
    sqlite3 *db = nullptr;
    // Opened read-only so that asking for a path never creates a store; if the open or the query
    // fails, count stays 1.
    if (sqlite3_open_v2(root.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt *stmt = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT shards FROM shard", -1, &stmt, nullptr) == SQLITE_OK &&
            sqlite3_step(stmt) == SQLITE_ROW)
            count = sqlite3_column_int(stmt, 0);
        sqlite3_finalize(stmt);
    }
    // SQLite usually hands back a handle even when the open fails, so it is closed on both paths.
    sqlite3_close(db);
    zovdq::QueueName name;
    EXPECT_TRUE(zovdq::parseQueue(queue, name).ok()) << queue;
    return zovdq::sqlite::shardPath(root, zovdq::sqlite::shardOf(name, count));
}

std::string ZovdqTest::queueBeside(const char *queue, const char *prefix) const {
    std::string file = queuePath(queue);
    // Each try reads the shard count afresh through queuePath. In a store of one file the first
    // name that differs from queue matches.
    for (int i = 0; i < 100000; ++i) {
        std::string name = i == 0 ? prefix : prefix + std::to_string(i);
        if (name != queue && queuePath(name.c_str()) == file)
            return name;
    }
    ADD_FAILURE() << "no queue beside " << queue;
    return prefix;
}

int16_t ZovdqTest::create(const char *queue, uint32_t max, int16_t sequence, int16_t sendId,
                          int16_t authority, const char *system) {
    // The order differs from this helper's: authority goes before sendId, and the 0 ahead of them
    // is the flag that the durable test sets to 1 for a forced queue.
    return ZOVDQ_CREATE(0, queue, system, max, sequence, 0, authority, sendId, "test queue");
}

int16_t ZovdqTest::createKeyed(const char *queue, int16_t keyLength, uint32_t max,
                               const char *system) {
    return ZOVDQ_CREATEKEYED(0, queue, system, max, 0, 0, 0, "keyed", keyLength);
}

int16_t ZovdqTest::send(const char *queue, const std::string &data, const char *system) {
    return ZOVDQ_SEND(0, queue, system, data.data(), static_cast<uint32_t>(data.size()));
}

int16_t ZovdqTest::sendKeyed(const char *queue, const std::string &data, const char *key,
                             const char *system) {
    return ZOVDQ_SENDKEYED(0, queue, system, data.data(), static_cast<uint32_t>(data.size()), key);
}

int16_t ZovdqTest::receive(const char *queue, std::string &out, int32_t wait, const char *system) {
    std::vector<char> buf(70000);
    // Goes in as the buffer's size and comes back as the entry's length; 70000 leaves room for the
    // 65536 byte maximum that the full disk tests use.
    uint32_t length = static_cast<uint32_t>(buf.size());
    char sender[36];
    int16_t rc = ZOVDQ_RECEIVE(0, queue, system, wait, 0, buf.data(), &length, sender);
    // Emptied on failure, so an entry from an earlier call is not taken for this one's.
    out = rc == 0 ? std::string(buf.data(), length) : std::string();
    return rc;
}

int16_t ZovdqTest::receiveKeyed(const char *queue, const char *key, const char *order,
                                std::string &out, std::string &recKey) {
    std::vector<char> buf(70000);
    uint32_t length = static_cast<uint32_t>(buf.size());
    char sender[36];
    char keyArea[300];
    std::memset(keyArea, ' ', sizeof keyArea);
    int16_t rc = ZOVDQ_RECEIVEKEYED(0, queue, "SYSA", 0, key, order, 0, buf.data(), &length,
                                    keyArea, sender);
    out = rc == 0 ? std::string(buf.data(), length) : std::string();
    // The key ends at the first zero byte, so "AB" and a zero give two characters; with no zero
    // byte all 300 are returned, trailing blanks included.
    recKey = rc == 0 ? std::string(keyArea, strnlen(keyArea, sizeof keyArea)) : std::string();
    return rc;
}
