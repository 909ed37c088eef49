// Receive requests pending on a buffer: cancelled when that buffer is
// resized, forgotten once completed, cancelled or stopped.
#include "tests/requests/request_fixture.h"

#include "buffers/buffers.h"
#include "requests/pending_requests.h"
#include "requests/requests.h"
#include "shell/request_state.h"
#include "zovdq/zovdq.h"

#include <cstring>

class PendingRequestTest : public RequestTest {
  protected:
    void SetUp() override {
        RequestTest::SetUp();
        CreateQueue("PQ");
        CreateKeyedQueue("PK", 4);
        strcpy(DQ_Name, "PQ");
    }
    // Takes the next entry of `queue` with the library.
    std::string Take(const char *queue) {
        char data[64];
        uint32_t length = sizeof data;
        char sender[36];
        EXPECT_EQ(ZOVDQ_RECEIVE(0, queue, sys.c_str(), 0, 0, data, &length, sender), 0);
        return std::string(data, length);
    }
    void Resize(WORD size) {
        buf_size = size;
        adjust_buf();
    }
};

TEST_F(PendingRequestTest, ResizingTheBufferCancelsItsRequestAndTheEntryStays) {
    SendEntry("PQ", "stay");
    ASSERT_EQ(Run_Command(11), 0);
    ASSERT_EQ(Pending_Request_Count(1), 1u);

    Resize(1024);
    EXPECT_EQ(buf_size, 1024);
    EXPECT_EQ(Pending_Request_Count(1), 0u);
    EXPECT_EQ(Take("PQ"), "stay");
    EXPECT_EQ(Run_Command(13), ZOVDQ_RC_NO_REQUEST); // the host holds it no more
}

TEST_F(PendingRequestTest, ResizingCancelsAKeyedRequest) {
    ASSERT_EQ(ZOVDQ_SENDKEYED(0, "PK", sys.c_str(), "keyed", 5, "K001"), 0);
    strcpy(DQ_Name, "PK");
    strcpy(Key_Name, "K001");
    strcpy(Search_Order, "EQ");
    ASSERT_EQ(Run_Command(12), 0);

    Resize(256);
    EXPECT_EQ(Pending_Request_Count(1), 0u);
    char data[16], key[300], sender[36];
    uint32_t length = sizeof data;
    ASSERT_EQ(
        ZOVDQ_RECEIVEKEYED(0, "PK", sys.c_str(), 0, "K001", "EQ", 0, data, &length, key, sender),
        0);
    EXPECT_EQ(std::string(data, length), "keyed");
}

TEST_F(PendingRequestTest, ARequestOfAnotherBufferSurvivesTheResize) {
    switch_buf(); // buffer 2 holds the request
    ASSERT_EQ(Run_Command(11), 0);
    for (int i = 0; i < 4; ++i)
        switch_buf();
    ASSERT_EQ(wCurrentBuf, 1);
    Resize(2048);
    EXPECT_EQ(Pending_Request_Count(2), 1u);

    SendEntry("PQ", "for two");
    switch_buf();
    ASSERT_EQ(wCurrentBuf, 2);
    EXPECT_EQ(Run_Command(13), 0);
    EXPECT_EQ(std::string(Buf, 7), "for two");
    EXPECT_EQ(*lplRecLength, 7u);
    EXPECT_EQ(Pending_Request_Count(2), 0u);
}

TEST_F(PendingRequestTest, CompletedCancelledOrStoppedRequestsAreForgotten) {
    // Completed by a receive of the previous request.
    ASSERT_EQ(Run_Command(11), 0);
    SendEntry("PQ", "done");
    ASSERT_EQ(Run_Command(13), 0);
    EXPECT_EQ(Pending_Request_Count(1), 0u);

    // Cancelled, with the names written in another case.
    ASSERT_EQ(Run_Command(11), 0);
    strcpy(DQ_Name, "pq");
    for (char *c = Sys_Name; *c; ++c)
        *c = (char)tolower((unsigned char)*c);
    ASSERT_EQ(Run_Command(23), 0);
    EXPECT_EQ(Pending_Request_Count(1), 0u);

    // A second request for the same queue is refused; the first stays.
    strcpy(Sys_Name, sys.c_str());
    ASSERT_EQ(Run_Command(11), 0);
    EXPECT_EQ(Run_Command(11), ZOVDQ_RC_REQUEST_PENDING);
    EXPECT_EQ(Pending_Request_Count(1), 1u);

    // Deleted with its queue.
    ASSERT_EQ(Run_Command(4), 0);
    EXPECT_EQ(Pending_Request_Count(1), 0u);
    CreateQueue("PQ");
    strcpy(DQ_Name, "PQ");
    ASSERT_EQ(Run_Command(11), 0);

    // Stopped with its system.
    ASSERT_EQ(Run_Command(18), 0);
    EXPECT_EQ(Pending_Request_Count(1), 0u);
}

TEST_F(PendingRequestTest, AFailedRequestIsNotTracked) {
    strcpy(DQ_Name, "NOQUEUE");
    EXPECT_EQ(Run_Command(11), ZOVDQ_RC_QUEUE_NOT_FOUND);
    EXPECT_EQ(Pending_Request_Count(1), 0u);
}
