// Receive requests, receive data and cancel.
#include "tests/zovdq/home.h"
#include "tests/zovdq/process.h"

#include <cstring>
#include <thread>

namespace {

// The areas of one request, as the program keeps them for a data buffer.
struct Areas {
    char data[64];
    // Goes in as the room in data and comes back as the entry's length: 64 unless a test lowers it
    // before the request.
    uint32_t length = sizeof data;
    char sender[36];
    char key[300];
    // The fill shows whether a call wrote into an area: a dot left in data[0] means no entry
    // arrived, a blank left in sender[0] means no sender was filled in.
    Areas() {
        std::memset(data, '.', sizeof data);
        std::memset(sender, ' ', sizeof sender);
        std::memset(key, ' ', sizeof key);
    }
    // Cut by length, because data holds no terminating null. The length must not exceed 64 here,
    // or the read runs past data.
    std::string text() const { return std::string(data, length); }
};

using RequestsTest = StoreTest;

// The request hands over the pointers and receive data names just the queue and system, so the
// areas must stay alive and in place until the request has ended.
TEST_P(RequestsTest, ReceiveDataCompletesIntoTheAreasOfTheRequest) {
    ASSERT_EQ(create("Q", 100, 0, 1), 0);
    Areas a;
    a.length = 10;
    ASSERT_EQ(ZOVDQ_RECEIVEREQUEST(0, "Q", "SYSA", 0, 1, a.data, &a.length, a.sender), 0)
        << message();
    a.length = 0; // the program resets the received length after the request
    ASSERT_EQ(send("Q", "HELLO"), 0);
    ASSERT_EQ(ZOVDQ_RECEIVEDATA(0, "Q", "SYSA"), 0) << message();
    EXPECT_EQ(a.text(), "HELLO") << "room 10 was taken from the request";
    EXPECT_NE(a.sender[0], ' ');
    EXPECT_EQ(ZOVDQ_RECEIVEDATA(0, "Q", "SYSA"), ZOVDQ_RC_NO_REQUEST) << "the request ended";
}

TEST_P(RequestsTest, CancelledRequestTakesNoEntry) {
    ASSERT_EQ(create("Q"), 0);
    ASSERT_EQ(send("Q", "KEEP"), 0);
    Areas a;
    // KEEP is already on the queue at this point. A request that took its entry at once, instead
    // of leaving that to receive data, would make the receive at the end come back empty.
    ASSERT_EQ(ZOVDQ_RECEIVEREQUEST(0, "Q", "SYSA", 5, 0, a.data, &a.length, a.sender), 0);
    ASSERT_EQ(ZOVDQ_CANCELREQUEST(0, "Q", "SYSA"), 0) << message();
    EXPECT_EQ(a.data[0], '.') << "the areas stay as they were";
    EXPECT_EQ(ZOVDQ_RECEIVEDATA(0, "Q", "SYSA"), ZOVDQ_RC_NO_REQUEST);
    EXPECT_EQ(ZOVDQ_CANCELREQUEST(0, "Q", "SYSA"), ZOVDQ_RC_NO_REQUEST);
    std::string got;
    ASSERT_EQ(receive("Q", got), 0);
    EXPECT_EQ(got, "KEEP");
}

TEST_P(RequestsTest, RequestsAreCheckedWhenMadeAndOneAtATime) {
    ASSERT_EQ(create("Q"), 0);
    ASSERT_EQ(createKeyed("KQ", 2), 0);
    Areas a;
    // The queue, its kind and the key are checked when the request is made, not when the data is
    // received. A refused request leaves nothing pending: after the keyed request on Q fails, a
    // plain one on Q succeeds.
    EXPECT_EQ(ZOVDQ_RECEIVEREQUEST(0, "NOPE", "SYSA", 0, 0, a.data, &a.length, a.sender),
              ZOVDQ_RC_QUEUE_NOT_FOUND);
    EXPECT_EQ(ZOVDQ_RECEIVEREQUEST(0, "KQ", "SYSA", 0, 0, a.data, &a.length, a.sender),
              ZOVDQ_RC_KEYED);
    EXPECT_EQ(ZOVDQ_RECEIVEREQUESTKEYED(0, "Q", "SYSA", 0, "AA", "EQ", 0, a.data, &a.length, a.key,
                                        a.sender),
              ZOVDQ_RC_NOT_KEYED);
    // The queue has a key length of 2, so the one-character key "A" is refused.
    EXPECT_EQ(ZOVDQ_RECEIVEREQUESTKEYED(0, "KQ", "SYSA", 0, "A", "EQ", 0, a.data, &a.length, a.key,
                                        a.sender),
              ZOVDQ_RC_BAD_KEY);
    ASSERT_EQ(ZOVDQ_RECEIVEREQUEST(0, "Q", "SYSA", 0, 0, a.data, &a.length, a.sender), 0);
    // The refused second request does not disturb the first: the receive data below still finds it
    // and reports an empty queue rather than a missing request.
    EXPECT_EQ(ZOVDQ_RECEIVEREQUEST(0, "Q", "SYSA", 0, 0, a.data, &a.length, a.sender),
              ZOVDQ_RC_REQUEST_PENDING);
    // With a wait time of 0 the empty queue answers at once and the length becomes 0. That answer
    // uses the request up, so a program that wants to look again must make a new one.
    EXPECT_EQ(ZOVDQ_RECEIVEDATA(0, "Q", "SYSA"), ZOVDQ_RC_NO_ENTRY);
    EXPECT_EQ(a.length, 0u);
    EXPECT_EQ(ZOVDQ_RECEIVEDATA(0, "Q", "SYSA"), ZOVDQ_RC_NO_REQUEST);
}

TEST_P(RequestsTest, KeyedRequestsAreFoundByTheirKey) {
    ASSERT_EQ(createKeyed("KQ", 2), 0);
    ASSERT_EQ(sendKeyed("KQ", "b", "BB"), 0);
    ASSERT_EQ(sendKeyed("KQ", "c", "CC"), 0);
    Areas gt, eq;
    // Of the entries BB and CC, GT with "BB" matches CC, so this request should bring "c" while
    // the request itself stays filed under BB.
    ASSERT_EQ(ZOVDQ_RECEIVEREQUESTKEYED(0, "KQ", "SYSA", 0, "BB", "GT", 0, gt.data, &gt.length,
                                        gt.key, gt.sender),
              0)
        << message();
    ASSERT_EQ(ZOVDQ_RECEIVEREQUESTKEYED(0, "KQ", "SYSA", 0, "AA", "GE", 0, eq.data, &eq.length,
                                        eq.key, eq.sender),
              0)
        << "another key, another request";
    // The order EQ differs from the pending GT, but the key BB is the same, and the key alone
    // tells the requests of one queue apart.
    EXPECT_EQ(ZOVDQ_RECEIVEREQUESTKEYED(0, "KQ", "SYSA", 0, "BB", "EQ", 0, eq.data, &eq.length,
                                        eq.key, eq.sender),
              ZOVDQ_RC_REQUEST_PENDING)
        << "one request per key, whatever the order";
    // CC is the key of the entry that would be found, not the key the request was made with, so it
    // finds no request. The call without a key does not find keyed requests either.
    EXPECT_EQ(ZOVDQ_RECEIVEDATAKEYED(0, "KQ", "SYSA", "CC"), ZOVDQ_RC_NO_REQUEST);
    EXPECT_EQ(ZOVDQ_RECEIVEDATA(0, "KQ", "SYSA"), ZOVDQ_RC_NO_REQUEST);
    ASSERT_EQ(ZOVDQ_RECEIVEDATAKEYED(0, "KQ", "SYSA", "BB"), 0) << message();
    EXPECT_EQ(gt.text(), "c");
    // The area was filled with blanks, so this comparison also needs the receive to write a null
    // after the key.
    EXPECT_STREQ(gt.key, "CC");
    // This request, GE with "AA", would have matched the entry BB. The receive below proves that
    // the entry is still there.
    ASSERT_EQ(ZOVDQ_CANCELREQUESTKEYED(0, "KQ", "SYSA", "AA"), 0);
    EXPECT_EQ(eq.data[0], '.');
    std::string got, key;
    ASSERT_EQ(receiveKeyed("KQ", "BB", "EQ", got, key), 0) << "the cancelled request took none";
}

TEST_P(RequestsTest, StopAndDeleteDropPendingRequests) {
    ASSERT_EQ(create("Q"), 0);
    ASSERT_EQ(create("Q2"), 0);
    Areas a;
    ASSERT_EQ(ZOVDQ_RECEIVEREQUEST(0, "Q", "SYSA", 0, 0, a.data, &a.length, a.sender), 0);
    ASSERT_EQ(ZOVDQ_STOP(0, "SYSA"), 0);
    EXPECT_EQ(ZOVDQ_RECEIVEDATA(0, "Q", "SYSA"), ZOVDQ_RC_NO_REQUEST);
    // Requests can be made again right after the stop, and the queues are still there. The one on
    // Q2 is made to show that deleting Q ends no request but its own.
    ASSERT_EQ(ZOVDQ_RECEIVEREQUEST(0, "Q", "SYSA", 0, 0, a.data, &a.length, a.sender), 0);
    ASSERT_EQ(ZOVDQ_RECEIVEREQUEST(0, "Q2", "SYSA", 0, 0, a.data, &a.length, a.sender), 0);
    ASSERT_EQ(ZOVDQ_DELETE(0, "Q", "SYSA"), 0);
    // The queue is gone too, yet the answer is that there is no request, not that the queue was
    // not found.
    EXPECT_EQ(ZOVDQ_RECEIVEDATA(0, "Q", "SYSA"), ZOVDQ_RC_NO_REQUEST);
    EXPECT_EQ(ZOVDQ_CANCELREQUEST(0, "Q2", "SYSA"), 0) << "other queues keep theirs";
}

TEST_P(RequestsTest, RoomTooSmallEndsTheRequestAndKeepsTheEntry) {
    ASSERT_EQ(create("Q"), 0);
    ASSERT_EQ(send("Q", "LONGER"), 0);
    Areas a;
    // Room 3 for the six bytes of "LONGER": nothing is taken, and the length comes back as 6, the
    // room a new request would need.
    a.length = 3;
    ASSERT_EQ(ZOVDQ_RECEIVEREQUEST(0, "Q", "SYSA", 0, 0, a.data, &a.length, a.sender), 0);
    EXPECT_EQ(ZOVDQ_RECEIVEDATA(0, "Q", "SYSA"), ZOVDQ_RC_ROOM_TOO_SMALL);
    EXPECT_EQ(a.length, 6u);
    std::string got;
    ASSERT_EQ(receive("Q", got), 0);
    EXPECT_EQ(got, "LONGER");
}

TEST_P(RequestsTest, ReceiveDataWaitsForTheRestOfTheWaitTime) {
    ASSERT_EQ(create("Q"), 0);
    Areas a;
    // The wait time of 30 is given here because receive data has no parameter for it. The queue is
    // still empty, and the entry comes from another process started afterwards.
    ASSERT_EQ(ZOVDQ_RECEIVEREQUEST(0, "Q", "SYSA", 30, 0, a.data, &a.length, a.sender), 0);
    pid_t sender = startProcess({ZOVDQ_TOOL, "send", "SYSA", "Q", "--data", "LATE"});
    ASSERT_EQ(ZOVDQ_RECEIVEDATA(0, "Q", "SYSA"), 0) << message();
    EXPECT_EQ(a.text(), "LATE");
    EXPECT_EQ(waitProcess(sender), 0);
}

// Releasing an area ends the requests that would write into it, on every
// system, and nothing else: no entry taken, a put's deferred error and the
// host's last message left for the caller's next request.
TEST_P(RequestsTest, ReleasingAnAreaEndsTheRequestsThatWouldWriteIntoIt) {
    ASSERT_EQ(create("Q"), 0);
    ASSERT_EQ(create("Q2"), 0);
    ASSERT_EQ(create("QB", 100, 0, 0, 0, "SYSB"), 0);
    ASSERT_EQ(createKeyed("KQ", 2), 0);
    ASSERT_EQ(send("Q", "STAY"), 0);
    // Three requests share the block: Q writes to bytes 0 to 49, KQ to 100 to 149 and QB to 150 to
    // 199.
    char block[200];
    Areas other;
    uint32_t length = 50, keyedLength = 50, lengthB = 50;
    char sender[36], key[300];
    // Two requests into the block on SYSA (one keyed), one on SYSB; one of
    // another area.
    ASSERT_EQ(ZOVDQ_RECEIVEREQUEST(0, "Q", "SYSA", 0, 1, block, &length, sender), 0);
    ASSERT_EQ(ZOVDQ_RECEIVEREQUESTKEYED(0, "KQ", "SYSA", 0, "AA", "EQ", 0, block + 100,
                                        &keyedLength, key, sender),
              0);
    ASSERT_EQ(ZOVDQ_RECEIVEREQUEST(0, "QB", "SYSB", 0, 0, block + 150, &lengthB, sender), 0);
    ASSERT_EQ(ZOVDQ_RECEIVEREQUEST(0, "Q2", "SYSA", 0, 0, other.data, &other.length, sender), 0);
    // A put to a queue that does not exist still returns 0. Its error is held back, which lets the
    // test see whether a release would swallow it.
    ASSERT_EQ(ZOVDQ_PUT(0, "NOQ", "SYSA", "x", 1), 0);
    std::string before = message();

    // Starts at -1 so that a count the call failed to write cannot pass for a result.
    int16_t count = -1;
    // Bytes 40 to 119 are released: they meet Q's area in 40 to 49 and KQ's in 100 to 119, but end
    // before QB's at 150.
    EXPECT_EQ(ZOVDQ_RELEASEAREA(0, block + 40, 80, &count), 0); // overlaps the first two
    EXPECT_EQ(count, 2);
    EXPECT_EQ(message(), before) << "the host's last message stays";
    // One byte of overlap is enough, and the count may be null. That this ended the request on
    // SYSB shows in the next release, which covers the whole block and counts 0.
    EXPECT_EQ(ZOVDQ_RELEASEAREA(0, block + 150, 1, nullptr), 0);
    EXPECT_EQ(ZOVDQ_RELEASEAREA(0, block, 200, &count), 0);
    EXPECT_EQ(count, 0) << "nothing left to end";

    // This must be the first request on SYSA after the releases, since it receives the put's error
    // in place of its own result. The request on Q2 survives it, as the cancel below shows.
    EXPECT_EQ(ZOVDQ_RECEIVEDATA(0, "Q2", "SYSA"), ZOVDQ_RC_QUEUE_NOT_FOUND)
        << "the put's error comes with the next request";
    EXPECT_EQ(ZOVDQ_RECEIVEDATA(0, "Q", "SYSA"), ZOVDQ_RC_NO_REQUEST);
    EXPECT_EQ(ZOVDQ_CANCELREQUESTKEYED(0, "KQ", "SYSA", "AA"), ZOVDQ_RC_NO_REQUEST);
    EXPECT_EQ(ZOVDQ_RECEIVEDATA(0, "QB", "SYSB"), ZOVDQ_RC_NO_REQUEST);
    EXPECT_EQ(ZOVDQ_CANCELREQUEST(0, "Q2", "SYSA"), 0) << "another area keeps its request";
    std::string got;
    ASSERT_EQ(receive("Q", got), 0);
    EXPECT_EQ(got, "STAY");
}

ZOVDQ_FOR_EACH_STORE(RequestsTest);

} // namespace
