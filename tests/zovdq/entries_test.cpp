// Sending, putting and receiving entries of plain queues.
#include "tests/zovdq/home.h"

#include <cstring>
#include <unistd.h>

namespace {

using EntriesTest = StoreTest;
using HostsProfileTest = ZovdqTest;

TEST_P(EntriesTest, FifoAndLifoOrder) {
    ASSERT_EQ(create("FQ", 100, ZOVDQ_SEQ_FIFO), 0);
    ASSERT_EQ(create("LQ", 100, ZOVDQ_SEQ_LIFO), 0);
    for (const char *e : {"one", "two", "three"}) {
        ASSERT_EQ(send("FQ", e), 0) << message();
        ASSERT_EQ(send("LQ", e), 0) << message();
    }
    std::string got, order;
    // Any nonzero code ends the loop, not just an empty queue; an early failure leaves the string
    // short and the comparison below fails.
    while (receive("FQ", got) == 0)
        order += got + " ";
    EXPECT_EQ(order, "one two three ");
    order.clear();
    while (receive("LQ", got) == 0)
        order += got + " ";
    EXPECT_EQ(order, "three two one ");
}

TEST_P(EntriesTest, EntriesKeepEveryByteAndEmptyEntriesWork) {
    ASSERT_EQ(create("Q", 70000), 0);
    std::string binary;
    // 7 is odd, so each run of 256 steps yields every byte value once, NUL included: i = 37 gives
    // 259, stored as 3. The 65536 bytes are also one more than a 16-bit length can hold.
    for (int i = 0; i < 65536; ++i)
        binary += static_cast<char>(i * 7);
    ASSERT_EQ(send("Q", binary), 0) << message();
    // An entry of length 0 may come with a null data pointer.
    ASSERT_EQ(ZOVDQ_SEND(0, "Q", "SYSA", nullptr, 0), 0) << message();
    std::string got;
    ASSERT_EQ(receive("Q", got), 0);
    EXPECT_EQ(got, binary);
    // The length starts at 5 so that the 0 checked below must have been written by the receive.
    uint32_t length = 5;
    char buf[5];
    ASSERT_EQ(ZOVDQ_RECEIVE(0, "Q", "SYSA", 0, 0, buf, &length, nullptr), 0) << message();
    EXPECT_EQ(length, 0u);
}

TEST_P(EntriesTest, EntryOverTheMaximumIsRefusedAndChangesNothing) {
    ASSERT_EQ(create("Q", 4), 0);
    EXPECT_EQ(send("Q", "12345"), ZOVDQ_RC_ENTRY_TOO_LONG);
    EXPECT_NE(message().find("maximum of 4"), std::string::npos) << message();
    EXPECT_EQ(send("Q", "1234"), 0);
    std::string got;
    ASSERT_EQ(receive("Q", got), 0);
    EXPECT_EQ(got, "1234");
    EXPECT_EQ(receive("Q", got), ZOVDQ_RC_NO_ENTRY);
}

TEST_P(EntriesTest, RoomSmallerThanTheEntryLeavesItOnTheQueue) {
    ASSERT_EQ(create("Q"), 0);
    ASSERT_EQ(send("Q", "HELLO"), 0);
    char buf[8] = "xxxxxxx";
    // On the way in the length is the room in the buffer, one byte short of HELLO; on the way out
    // it is the entry's length, so a caller can retry with enough room.
    uint32_t length = 4;
    EXPECT_EQ(ZOVDQ_RECEIVE(0, "Q", "SYSA", 0, 0, buf, &length, nullptr), ZOVDQ_RC_ROOM_TOO_SMALL);
    EXPECT_EQ(length, 5u) << "the received length tells the entry's length";
    EXPECT_STREQ(buf, "xxxxxxx") << "nothing written";
    length = 5;
    ASSERT_EQ(ZOVDQ_RECEIVE(0, "Q", "SYSA", 0, 0, buf, &length, nullptr), 0);
    EXPECT_EQ(std::string(buf, length), "HELLO");
}

TEST_P(EntriesTest, NoEntrySetsTheLengthToZero) {
    ASSERT_EQ(create("Q"), 0);
    char buf[8];
    uint32_t length = 8;
    EXPECT_EQ(ZOVDQ_RECEIVE(0, "Q", "SYSA", 0, 0, buf, &length, nullptr), ZOVDQ_RC_NO_ENTRY);
    EXPECT_EQ(length, 0u);
    EXPECT_NE(message().find("No entry"), std::string::npos) << message();
}

TEST_P(EntriesTest, SenderInformationByPosition) {
    ASSERT_EQ(create("SQ", 100, 0, ZOVDQ_SENDID_YES), 0);
    ASSERT_EQ(create("PLAIN", 100, 0, ZOVDQ_SENDID_NO), 0);
    ASSERT_EQ(send("SQ", "x"), 0);
    ASSERT_EQ(send("PLAIN", "x"), 0);
    char buf[8];
    // One byte more than the 36 of the sender information, filled with # so that a write past the
    // end shows. The fields are job name (10 bytes), user (10), process number (6) and profile
    // (10).
    char sender[37];
    std::memset(sender, '#', sizeof sender);
    uint32_t length = sizeof buf;
    ASSERT_EQ(ZOVDQ_RECEIVE(0, "SQ", "SYSA", 0, 1, buf, &length, sender), 0) << message();
    EXPECT_EQ(sender[36], '#') << "exactly 36 bytes written";
    std::string info(sender, 36);
    char comm[32] = {};
    FILE *f = fopen("/proc/self/comm", "r");
    ASSERT_TRUE(f && fgets(comm, sizeof comm, f));
    fclose(f);
    // The expected job name is the process name without its newline, cut to 10 characters, in
    // upper case and padded with blanks: "abc" becomes "ABC" and seven blanks.
    std::string job(comm, strcspn(comm, "\n"));
    job = job.substr(0, 10);
    for (char &c : job)
        c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
    job.resize(10, ' ');
    EXPECT_EQ(info.substr(0, 10), job);
    char number[8];
    // Only the last six digits of the process id fit the field: 42 gives 000042 and 1234567 gives
    // 234567.
    snprintf(number, sizeof number, "%06d", static_cast<int>(getpid() % 1000000));
    EXPECT_EQ(info.substr(20, 6), number);
    std::string user = info.substr(10, 10);
    EXPECT_NE(user[0], ' ');
    if (onPostgres())
        EXPECT_EQ(info.substr(26, 10), "ZOVDQ_A   ") << "the profile is the connection's role";
    else
        EXPECT_EQ(info.substr(26, 10), user) << "the profile is the user name without a hosts file";
    EXPECT_EQ(info.find('\0'), std::string::npos);

    // The area is filled again so that the blanks expected below must come from this receive: a
    // queue without sender ids still has all 36 bytes written.
    std::memset(sender, '#', sizeof sender);
    length = sizeof buf;
    ASSERT_EQ(ZOVDQ_RECEIVE(0, "PLAIN", "SYSA", 0, 1, buf, &length, sender), 0);
    EXPECT_EQ(std::string(sender, 36), std::string(36, ' '));
}

// Runs on ZovdqTest, not once per store, so the hosts file holds just this section. The profile is
// written in lower case and comes back in upper case, padded with blanks to 10 bytes.
TEST_F(HostsProfileTest, ProfileFromTheHostsFileIsTheSendersProfile) {
    writeHosts("[SYSA]\nprofile = tester\n");
    ASSERT_EQ(create("SQ", 100, 0, ZOVDQ_SENDID_YES), 0) << message();
    ASSERT_EQ(send("SQ", "x"), 0);
    char buf[8], sender[36];
    uint32_t length = sizeof buf;
    ASSERT_EQ(ZOVDQ_RECEIVE(0, "SQ", "SYSA", 0, 1, buf, &length, sender), 0);
    EXPECT_EQ(std::string(sender + 26, 10), "TESTER    ");
}

TEST_P(EntriesTest, PutErrorComesWithTheNextCall) {
    ASSERT_EQ(create("Q", 4), 0);
    ASSERT_EQ(ZOVDQ_PUT(0, "Q", "SYSA", "ok", 2), 0) << message();
    EXPECT_EQ(ZOVDQ_PUT(0, "Q", "SYSA", "too long", 8), 0) << "deferred";
    EXPECT_NE(message().find("longer"), std::string::npos) << message();
    std::string got;
    // The pending error is returned in place of this call's own work: nothing is received, and
    // "ok" is still there for the call after it.
    EXPECT_EQ(receive("Q", got), ZOVDQ_RC_ENTRY_TOO_LONG) << "the next call gets the error";
    ASSERT_EQ(receive("Q", got), 0) << "and the one after works again";
    EXPECT_EQ(got, "ok");
    EXPECT_EQ(receive("Q", got), ZOVDQ_RC_NO_ENTRY) << "the refused put stored nothing";

    // A put to a queue that does not exist also returns 0. The first stop reports the error and
    // clears it, so the second one returns 0.
    EXPECT_EQ(ZOVDQ_PUT(0, "MISSING", "SYSA", "x", 1), 0);
    EXPECT_EQ(ZOVDQ_STOP(0, "SYSA"), ZOVDQ_RC_QUEUE_NOT_FOUND) << "stop returns it too";
    EXPECT_EQ(ZOVDQ_STOP(0, "SYSA"), 0);
}

TEST_P(EntriesTest, KeyedAndPlainCallsDoNotMix) {
    ASSERT_EQ(create("PQ"), 0);
    ASSERT_EQ(createKeyed("KQ", 2), 0);
    EXPECT_EQ(sendKeyed("PQ", "x", "AA"), ZOVDQ_RC_NOT_KEYED);
    // A keyed put to a plain queue is deferred like other put errors, so the stop collects it
    // here; left pending, it would be returned by the send to KQ below.
    EXPECT_EQ(ZOVDQ_PUTKEYED(0, "PQ", "SYSA", "x", 1, "AA"), 0);
    EXPECT_EQ(ZOVDQ_STOP(0, "SYSA"), ZOVDQ_RC_NOT_KEYED);
    EXPECT_EQ(send("KQ", "x"), ZOVDQ_RC_KEYED);
    std::string got, key;
    EXPECT_EQ(receive("KQ", got), ZOVDQ_RC_KEYED);
    EXPECT_EQ(receiveKeyed("PQ", "AA", "EQ", got, key), ZOVDQ_RC_NOT_KEYED);
}

TEST_P(EntriesTest, ForcedQueueKeepsWorking) {
    // Calls the library directly because the create helper passes 0 for the argument after the
    // sequence, which is 1 here. Entries are then sent in turn to this queue and an ordinary one,
    // and both must give back all three.
    ASSERT_EQ(ZOVDQ_CREATE(0, "FQ", "SYSA", 10, 0, 1, 0, 0, ""), 0);
    ASSERT_EQ(create("NQ"), 0);
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(send("FQ", "f"), 0);
        ASSERT_EQ(send("NQ", "n"), 0);
    }
    std::string got;
    int forced = 0, normal = 0;
    while (receive("FQ", got) == 0)
        ++forced;
    while (receive("NQ", got) == 0)
        ++normal;
    EXPECT_EQ(forced, 3);
    EXPECT_EQ(normal, 3);
}

ZOVDQ_FOR_EACH_STORE(EntriesTest);

} // namespace
