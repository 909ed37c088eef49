// home.h: a private data and config directory per test, small helpers over
// the library for the tests, and the fixture of the tests that run once per
// store.
#pragma once

#include "tests/support/temp_dir.h"
#include "zovdq/zovdq.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

class ZovdqTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

  public:
    // The conversation's last message for a system.
    static std::string message(const char *system = "SYSA");
    // Writes the hosts file.
    void writeHosts(const std::string &text) const;
    // The system's store file: its first shard, which says how many it has.
    std::string storePath(const char *system = "SYSA") const;
    // The database file that holds the queue (its shard of the system's store,
    // which must exist).
    std::string queuePath(const char *queue = "Q", const char *system = "SYSA") const;
    // The first of the names prefix, prefix1, prefix2, ... that lives in the
    // same file as queue, for tests of two queues that share a lock or board.
    std::string queueBeside(const char *queue, const char *prefix) const;

    static int16_t create(const char *queue, uint32_t max = 100, int16_t sequence = 0,
                          int16_t sendId = 0, int16_t authority = 0, const char *system = "SYSA");
    static int16_t createKeyed(const char *queue, int16_t keyLength, uint32_t max = 100,
                               const char *system = "SYSA");
    static int16_t send(const char *queue, const std::string &data, const char *system = "SYSA");
    static int16_t sendKeyed(const char *queue, const std::string &data, const char *key,
                             const char *system = "SYSA");
    // Receives with no wait; the entry in out.
    static int16_t receive(const char *queue, std::string &out, int32_t wait = 0,
                           const char *system = "SYSA");
    static int16_t receiveKeyed(const char *queue, const char *key, const char *order,
                                std::string &out, std::string &recKey);

  protected:
    std::string home;     // the temporary directory
    std::string dataHome; // $XDG_DATA_HOME, where storePath looks

  private:
    std::unique_ptr<TempDir> homeDir_;
};

// The stores that the library's tests run against.
enum class StoreKind { Sqlite, Postgresql };

// A test run once for each store. SYSA is the store under test; SYSB is the
// same host under another user profile (OTHER on SQLite, the second role on
// PostgreSQL, where each test has a database of its own).
class StoreTest : public ZovdqTest, public ::testing::WithParamInterface<StoreKind> {
  protected:
    void SetUp() override;
    void TearDown() override;

  public:
    bool onPostgres() const { return GetParam() == StoreKind::Postgresql; }
    // The hosts file: the sections of SYSA and SYSB, then `extra`.
    void writeHosts(const std::string &extra) const;

  protected:
    std::string database; // PostgreSQL: this test's database
};

std::string storeKindName(const ::testing::TestParamInfo<StoreKind> &info);
void PrintTo(StoreKind kind, std::ostream *out);

// Runs the suite's TEST_Ps against every store.
#define ZOVDQ_FOR_EACH_STORE(suite)                                                                \
    INSTANTIATE_TEST_SUITE_P(                                                                      \
        Stores, suite, ::testing::Values(StoreKind::Sqlite, StoreKind::Postgresql), storeKindName)
