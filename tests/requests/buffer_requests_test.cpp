// Receive requests that would complete into the current buffer: ended with
// the library before a resize moves the buffer's block, and only those.
#include "tests/requests/request_fixture.h"

#include "buffers/buffers.h"
#include "requests/requests.h"
#include "state/request_state.h"
#include "zovdq/zovdq.h"

#include <cstring>

class BufferRequestTest : public RequestTest {
  protected:
    void SetUp() override {
        RequestTest::SetUp();
        CreateQueue("PQ");
        CreateQueue("PQ2");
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
};

TEST_F(BufferRequestTest, TheBuffersRequestsEndAndTheirEntriesStay) {
    SendEntry("PQ", "stay");
    ASSERT_EQ(ZOVDQ_SENDKEYED(0, "PK", sys.c_str(), "keyed", 5, "K001"), 0);
    ASSERT_EQ(Run_Command(11), 0);
    strcpy(DQ_Name, "PK");
    strcpy(Key_Name, "K001");
    strcpy(Search_Order, "EQ");
    ASSERT_EQ(Run_Command(12), 0);
    ASSERT_EQ(Cancel_Buffer_Requests(), 2);
    EXPECT_EQ(Cancel_Buffer_Requests(), 0);

    EXPECT_EQ(Run_Command(14), ZOVDQ_RC_NO_REQUEST);
    strcpy(DQ_Name, "PQ");
    EXPECT_EQ(Run_Command(13), ZOVDQ_RC_NO_REQUEST);
    EXPECT_EQ(Take("PQ"), "stay");
    char data[16], key[300], sender[36];
    uint32_t length = sizeof data;
    ASSERT_EQ(
        ZOVDQ_RECEIVEKEYED(0, "PK", sys.c_str(), 0, "K001", "EQ", 0, data, &length, key, sender),
        0);
    EXPECT_EQ(std::string(data, length), "keyed");
}

TEST_F(BufferRequestTest, ARequestOfAnotherBufferStays) {
    switch_buf(); // buffer 2 holds the request
    ASSERT_EQ(Run_Command(11), 0);
    for (int i = 0; i < 4; ++i)
        switch_buf();
    ASSERT_EQ(wCurrentBuf, 1);
    strcpy(DQ_Name, "PQ2");
    ASSERT_EQ(Run_Command(11), 0);
    EXPECT_EQ(Cancel_Buffer_Requests(), 1);
    buf_size = 2048;
    ASSERT_TRUE(adjust_buf());

    SendEntry("PQ", "for two");
    switch_buf();
    ASSERT_EQ(wCurrentBuf, 2);
    strcpy(DQ_Name, "PQ");
    EXPECT_EQ(Run_Command(13), 0);
    EXPECT_EQ(std::string(Buf, 7), "for two");
    EXPECT_EQ(*lplRecLength, 7u);
}

// Whatever a receive data returned, a request it ended is gone for the
// resize as well, and one it left (a put's deferred error came instead) is
// still ended by it.
TEST_F(BufferRequestTest, OnlyTheRequestsTheLibraryStillHoldsAreEnded) {
    ASSERT_EQ(Run_Command(11), 0);
    EXPECT_EQ(Run_Command(13), ZOVDQ_RC_NO_ENTRY); // ends the request
    EXPECT_EQ(Cancel_Buffer_Requests(), 0);

    ASSERT_EQ(Run_Command(11), 0);
    strcpy(DQ_Name, "NOQ");
    ASSERT_EQ(Run_Command(7), 0);
    strcpy(DQ_Name, "PQ");
    EXPECT_EQ(Run_Command(13), ZOVDQ_RC_QUEUE_NOT_FOUND); // the put's error, not an answer
    EXPECT_EQ(Cancel_Buffer_Requests(), 1);
}
