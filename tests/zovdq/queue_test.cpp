// Creating, clearing, deleting and querying queues, and the authority over them.
#include "tests/zovdq/home.h"

#include <cstring>
#include <sys/stat.h>

namespace {

// The defaults mark fields a query has not written: -9 is a value no create in these tests passes,
// and a maximum length of 0 is refused at creation. The description has no default; query() fills
// it.
struct Attrs {
    uint32_t max = 0;
    int16_t sequence = -9, force = -9, sendId = -9, keyLength = -9;
    char description[100];
};

// Blanks go into the whole description first, so a test can see how far the call wrote. The
// numbers are not reset, so after a failed query a reused Attrs still holds those of the query
// before.
int16_t query(const char *queue, Attrs &a, const char *system = "SYSA") {
    std::memset(a.description, ' ', sizeof a.description);
    return ZOVDQ_QUERY(0, queue, system, &a.max, &a.sequence, &a.force, &a.sendId, a.description,
                       &a.keyLength);
}

using QueueTest = StoreTest;
using SqliteStoreTest = ZovdqTest;
using HostsFileTest = ZovdqTest;

// The queue is created by its bare name and queried as qgpl/testq on sysa, so this also checks
// that a bare name lands in QGPL and that case does not matter.
TEST_P(QueueTest, CreateThenQueryGivesTheAttributes) {
    ASSERT_EQ(ZOVDQ_CREATE(0, "TESTQ", "SYSA", 256, ZOVDQ_SEQ_LIFO, 1, 0, 1, "Queue for tests"), 0)
        << message();
    Attrs a;
    ASSERT_EQ(query("qgpl/testq", a, "sysa"), 0) << message();
    EXPECT_EQ(a.max, 256u);
    EXPECT_EQ(a.sequence, ZOVDQ_SEQ_LIFO);
    EXPECT_EQ(a.force, 1);
    EXPECT_EQ(a.sendId, 1);
    EXPECT_EQ(a.keyLength, 0);
    EXPECT_STREQ(a.description, "Queue for tests");

    // The keyed create takes no sequence, yet the query must report ZOVDQ_SEQ_KEYED. The null
    // description must read back as an empty string.
    ASSERT_EQ(ZOVDQ_CREATEKEYED(0, "LIB1/KQ", "SYSA", 64, 0, 0, 0, nullptr, 8), 0) << message();
    ASSERT_EQ(query("LIB1/KQ", a), 0);
    EXPECT_EQ(a.sequence, ZOVDQ_SEQ_KEYED);
    EXPECT_EQ(a.keyLength, 8);
    EXPECT_STREQ(a.description, "");
    EXPECT_EQ(query("KQ", a), ZOVDQ_RC_QUEUE_NOT_FOUND) << "KQ is in LIB1, not QGPL";
}

TEST_F(SqliteStoreTest, StoreIsCreatedPrivately) {
    ASSERT_EQ(create("Q1"), 0) << message();
    struct stat st;
    ASSERT_EQ(stat((home + "/data/zovdq").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    for (const std::string &file : {storePath(), queuePath("Q1")}) {
        ASSERT_EQ(stat(file.c_str(), &st), 0) << file;
        // Only the bits of group and others are checked here, while the directory above must have
        // exactly 0700.
        EXPECT_EQ(st.st_mode & 0077, 0u) << file;
    }
}

TEST_P(QueueTest, DuplicateMissingAndDeleted) {
    ASSERT_EQ(create("Q1"), 0);
    EXPECT_EQ(create("q1"), ZOVDQ_RC_QUEUE_EXISTS);
    EXPECT_NE(message().find("exists"), std::string::npos) << message();
    EXPECT_EQ(create("OTHER/Q1"), 0) << "another library, another queue";
    EXPECT_EQ(ZOVDQ_CLEAR(0, "NOPE", "SYSA"), ZOVDQ_RC_QUEUE_NOT_FOUND);
    EXPECT_NE(message().find("QGPL/NOPE"), std::string::npos) << message();
    EXPECT_EQ(ZOVDQ_DELETE(0, "NOPE", "SYSA"), ZOVDQ_RC_QUEUE_NOT_FOUND);
    ASSERT_EQ(ZOVDQ_DELETE(0, "Q1", "SYSA"), 0);
    // A fresh Attrs is needed: its max of 0 is what shows that the failed query left it alone.
    Attrs a;
    EXPECT_EQ(query("Q1", a), ZOVDQ_RC_QUEUE_NOT_FOUND);
    EXPECT_EQ(a.max, 0u) << "a failed query writes nothing";
    EXPECT_EQ(create("Q1"), 0) << "the name is free again";
}

TEST_P(QueueTest, ClearRemovesEveryEntryAndDeleteTakesThem) {
    ASSERT_EQ(create("Q1"), 0);
    for (const char *e : {"a", "b", "c"})
        ASSERT_EQ(send("Q1", e), 0);
    ASSERT_EQ(ZOVDQ_CLEAR(0, "Q1", "SYSA"), 0) << message();
    std::string got;
    EXPECT_EQ(receive("Q1", got), ZOVDQ_RC_NO_ENTRY);
    // The delete must find an entry in the queue; otherwise the empty queue created after it would
    // prove nothing.
    ASSERT_EQ(send("Q1", "x"), 0);
    ASSERT_EQ(ZOVDQ_DELETE(0, "Q1", "SYSA"), 0);
    ASSERT_EQ(create("Q1"), 0);
    EXPECT_EQ(receive("Q1", got), ZOVDQ_RC_NO_ENTRY) << "a new queue starts empty";
}

// Each refused case has one bad value among good ones, so the return code can only come from that
// value. All cases create the same name Q: the accepted one must stay last, and it succeeds only
// if no refused create left a queue behind.
TEST_P(QueueTest, AttributeValuesOutsideTheirRangesAreRefused) {
    struct Case {
        uint32_t max;
        int16_t sequence, force, authority, sendId;
        const char *description;
        int16_t rc;
    };
    std::string fifty(50, 'd'), fiftyOne(51, 'd');
    const Case cases[] = {
        {0, 0, 0, 0, 0, "", ZOVDQ_RC_BAD_MAX_LENGTH},
        {ZOVDQ_MAX_ENTRY_LIMIT + 1, 0, 0, 0, 0, "", ZOVDQ_RC_BAD_MAX_LENGTH},
        {10, 2, 0, 0, 0, "", ZOVDQ_RC_BAD_SEQUENCE},
        {10, -1, 0, 0, 0, "", ZOVDQ_RC_BAD_SEQUENCE},
        {10, 0, 2, 0, 0, "", ZOVDQ_RC_BAD_FORCE},
        {10, 0, 0, 4, 0, "", ZOVDQ_RC_BAD_AUTHORITY},
        {10, 0, 0, -1, 0, "", ZOVDQ_RC_BAD_AUTHORITY},
        {10, 0, 0, 0, 2, "", ZOVDQ_RC_BAD_SEND_ID},
        {10, 0, 0, 0, 0, fiftyOne.c_str(), ZOVDQ_RC_BAD_DESCRIPTION},
        {ZOVDQ_MAX_ENTRY_LIMIT, 1, 1, 3, 1, fifty.c_str(), 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "max " << c.max << " seq " << c.sequence << " force " << c.force << " auth "
                     << c.authority << " sendid " << c.sendId);
        EXPECT_EQ(ZOVDQ_CREATE(0, "Q", "SYSA", c.max, c.sequence, c.force, c.authority, c.sendId,
                               c.description),
                  c.rc);
        if (c.rc != 0) {
            EXPECT_NE(message().find("ZDQ"), std::string::npos);
        }
    }
    Attrs a;
    ASSERT_EQ(query("Q", a), 0);
    EXPECT_EQ(std::string(a.description), fifty);
    // Fifty characters fill indexes 0 to 49 and the NUL takes 50, so index 51 must still hold the
    // blank that query() put there.
    EXPECT_EQ(a.description[50], '\0');
    EXPECT_EQ(a.description[51], ' ') << "no more than the description and its NUL written";

    for (int16_t keyLength : {0, -1, ZOVDQ_MAX_KEY_LENGTH + 1})
        EXPECT_EQ(createKeyed("K", keyLength), ZOVDQ_RC_BAD_KEY_LENGTH) << keyLength;
    EXPECT_EQ(createKeyed("K", ZOVDQ_MAX_KEY_LENGTH), 0);
}

// SYSB: the same host under another user profile.
using AuthorityTest = StoreTest;

// SYSA creates the queue with one authority, then SYSB tries each kind of request on it. Query,
// change and delete are granted separately, and each case must end with AQ deleted so that the
// next can create it again.
TEST_P(AuthorityTest, OthersGetWhatTheAuthorityGrants) {
    struct Case {
        int16_t authority;
        bool query, change, remove;
    };
    const Case cases[] = {
        {ZOVDQ_AUTH_EXCLUDE, false, false, false},
        {ZOVDQ_AUTH_USE, true, false, false},
        {ZOVDQ_AUTH_CHANGE, true, true, false},
        {ZOVDQ_AUTH_ALL, true, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.authority);
        ASSERT_EQ(create("AQ", 100, 0, 0, c.authority), 0) << message();
        // The lambda captures nothing, so message is called as a static member, with SYSB because
        // the requests checked here are made through that system.
        auto expect = [](bool allowed, int16_t rc) {
            EXPECT_EQ(rc, allowed ? 0 : ZOVDQ_RC_NOT_AUTHORIZED) << ZovdqTest::message("SYSB");
        };
        Attrs a;
        expect(c.query, query("AQ", a, "SYSB"));
        expect(c.change, send("AQ", "from b", "SYSB"));
        std::string got;
        // The owner's entry makes sure there is something to receive even when SYSB's send was
        // refused, so a refusal cannot be confused with an empty queue.
        ASSERT_EQ(send("AQ", "from a"), 0);
        expect(c.change, receive("AQ", got, 0, "SYSB"));
        expect(c.change, ZOVDQ_CLEAR(0, "AQ", "SYSB"));
        expect(c.remove, ZOVDQ_DELETE(0, "AQ", "SYSB"));
        if (!c.remove) {
            ASSERT_EQ(ZOVDQ_DELETE(0, "AQ", "SYSA"), 0) << "the owner may delete";
        }
    }
}

// ZOVDQ_AUTH_EXCLUDE does not bind the owner: SYSB may still send, and here SYSA is the one
// refused.
TEST_P(AuthorityTest, QueuesCreatedThroughTheOtherNameBelongToItsProfile) {
    ASSERT_EQ(create("BQ", 100, 0, 0, ZOVDQ_AUTH_EXCLUDE, "SYSB"), 0) << message("SYSB");
    EXPECT_EQ(send("BQ", "x", "SYSB"), 0);
    EXPECT_EQ(send("BQ", "x", "SYSA"), ZOVDQ_RC_NOT_AUTHORIZED);
    EXPECT_NE(message().find("not authorized"), std::string::npos) << message();
}

TEST_F(HostsFileTest, FaultyHostsFileIsReported) {
    const char *files[] = {
        "[SYSC]\nstore = x.db\ncolour = red\n",
        "[SYSC]\ntype = postgresql\n",
        "[SYSC]\nstore = postgresql\n",
        "[SYSC]\nstore = postgresql\nconninfo = dbname=x\nprofile = tester\n",
        "[SYSC]\ntype = postgresql\nstore = c.db\nconninfo = dbname=x\n",
        "[SYSC]\nstore = c.db\nconninfo = dbname=x\n",
        "[SYSC]\nprofile = 1bad\n",
        "[SYSC\n",
    };
    for (const char *text : files) {
        SCOPED_TRACE(text);
        writeHosts(text);
        EXPECT_EQ(create("Q", 100, 0, 0, 0, "SYSC"), ZOVDQ_RC_HOSTS_FILE);
        // The search text leaves out the first letter, so it matches both "Hosts file" and "hosts
        // file".
        EXPECT_NE(message("SYSC").find("osts file"), std::string::npos) << message("SYSC");
    }
}

// TEST_P bodies run only for the stores they are instantiated with; the TEST_F tests above need no
// such line.
ZOVDQ_FOR_EACH_STORE(QueueTest);
ZOVDQ_FOR_EACH_STORE(AuthorityTest);

} // namespace
