// Run_Command: the window handle, the preparations around each call, and
// the codes that name no request.
#include "tests/requests/request_fixture.h"

#include "requests/requests.h"
#include "resources/ids.h"
#include "state/command_table.h"
#include "state/request_state.h"
#include "zovdq/zovdq.h"

#include <cstring>

// Checks what Run_Command does to the shared request state around a library call. Most tests set
// the globals directly and call it without Show_Results, because Show_Results resets the received
// fields and would hide what was prepared. Requests aimed at a missing queue expose that
// preparation, since the call fails and the prepared values remain. The window handle test goes
// through the dialogs instead, as the check box is where that choice is made.
TEST_F(RequestTest, CodesWithoutARequestReturn999AndTouchNothing) {
    for (int16_t code : {0, 19, 20, 21, 25, 34, -1, 1000}) {
        SCOPED_TRACE(code);
        memset(msgd, 'm', MSGD_SIZE);
        memset(lpachSenderInfo, 's', SENDER_INFO_SIZE);
        memset(lpszRecKey_Name, 'k', REC_KEY_SIZE);
        *lplRecLength = 42;
        MaxLength = 7;
        FuncLevel = 3;
        PaintBuffer('#');
        win16test::ClearModalLog();

        EXPECT_EQ(Run_Command(code), 999);
        EXPECT_EQ(std::string(msgd, MSGD_SIZE), std::string(MSGD_SIZE, 'm'));
        EXPECT_EQ(std::string(lpachSenderInfo, SENDER_INFO_SIZE),
                  std::string(SENDER_INFO_SIZE, 's'));
        EXPECT_EQ(std::string(lpszRecKey_Name, REC_KEY_SIZE), std::string(REC_KEY_SIZE, 'k'));
        EXPECT_EQ(*lplRecLength, 42u);
        EXPECT_EQ(MaxLength, 7u);
        EXPECT_EQ(FuncLevel, 3);
        EXPECT_EQ(std::string(Buf, buf_size), std::string(buf_size, '#'));
        EXPECT_TRUE(win16test::ModalLog().empty());
    }
}

TEST_F(RequestTest, DdeCodesReturnZero) {
    for (int16_t code = 26; code <= 33; ++code)
        EXPECT_EQ(Run_Command(code), 0) << code;
}

TEST_F(RequestTest, NullWindowCheckBoxOfEachDialogChoosesHandleZero) {
    const struct {
        WORD code;
        int16_t checkBox;
    } cases[] = {{CMD_CREATE, IDC_CREATE_NULL_WINDOW},
                 {CMD_CLEAR, IDC_DQSYS_NULL_WINDOW},
                 {CMD_RECEIVE_PREVIOUS_KEYED, IDC_DQPREV_NULL_WINDOW},
                 {CMD_SET_MODE, IDC_MODE_NULL_WINDOW},
                 {CMD_RECEIVE, IDC_RECEIVE_NULL_WINDOW},
                 {CMD_RECEIVE_KEYED, IDC_RECKEY_NULL_WINDOW},
                 {CMD_SEND, IDC_SEND_NULL_WINDOW}};
    ASSERT_NE(hWnd1, 0);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.code);
        ASSERT_EQ(RunDialog(c.code, TemplateOf(c.code),
                            [&](HWND d) { CheckDlgButton(d, c.checkBox, BST_CHECKED); }),
                  1);
        EXPECT_EQ(Send_Null_Win, 1);
        EXPECT_EQ(Request_Window_Handle(), 0);

        ASSERT_EQ(RunDialog(c.code, TemplateOf(c.code), nullptr), 1);
        EXPECT_EQ(Send_Null_Win, 0);
        EXPECT_EQ(Request_Window_Handle(), hWnd1);
    }
}

TEST_F(RequestTest, FailingRequestShowsItsCodeAndTheProgramGoesOn) {
    strcpy(DQ_Name, "MISSING");
    BufLength = 4;
    RunAndShow(5); // send to a queue that does not exist
    EXPECT_EQ(DQ_RC, ZOVDQ_RC_QUEUE_NOT_FOUND);
    EXPECT_EQ(ResultText(), "Return Code = " + std::to_string(DQ_RC));

    // ResultText expects exactly one box, so the log is cleared before each further request.
    win16test::ClearModalLog();
    strcpy(DQ_Name, "MISSING");
    MaxLength = 100;
    RunAndShow(1);
    EXPECT_EQ(ResultText(), "Return Code = 0");
    win16test::ClearModalLog();
    RunAndShow(5);
    EXPECT_EQ(ResultText(), "Return Code = 0");
}

TEST_F(RequestTest, FailedReceiveKeepsThePreparedFields) {
    strcpy(DQ_Name, "NOQUEUE");
    // The room offered to the library is the entered length capped at the 512-byte buffer, and 0
    // means the whole buffer: 100 stays 100, while 0 and 5000 both give 512. RcvBufLength itself
    // must keep the entered value.
    const struct {
        DWORD rcvBufLength;
        DWORD room;
    } cases[] = {{0, 512}, {100, 100}, {512, 512}, {5000, 512}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.rcvBufLength);
        memset(lpachSenderInfo, 'x', SENDER_INFO_SIZE);
        RcvBufLength = c.rcvBufLength;
        EXPECT_EQ(Run_Command(9), ZOVDQ_RC_QUEUE_NOT_FOUND);
        EXPECT_EQ(*lplRecLength, c.room);
        EXPECT_EQ(RcvBufLength, c.rcvBufLength);
        EXPECT_EQ(std::string(lpachSenderInfo, SENDER_INFO_SIZE),
                  std::string(SENDER_INFO_SIZE, ' '));
        // A plain receive prepares the key as one blank and a NUL. The keyed receive below blanks
        // the whole field without a terminator, so that one is compared by size.
        EXPECT_STREQ(lpszRecKey_Name, " ");
    }
    strcpy(Key_Name, "K001");
    strcpy(Search_Order, "EQ");
    EXPECT_EQ(Run_Command(10), ZOVDQ_RC_QUEUE_NOT_FOUND);
    EXPECT_EQ(std::string(lpszRecKey_Name, REC_KEY_SIZE), std::string(REC_KEY_SIZE, ' '));
}

TEST_F(RequestTest, ReceiveRequestLeavesTheReceivedLengthAtZero) {
    CreateQueue("RQ");
    strcpy(DQ_Name, "RQ");
    RcvBufLength = 100;
    EXPECT_EQ(Run_Command(11), 0);
    // Unlike a receive, a receive request does not put the available room here. The second half
    // starts from 9 to show that the length is cleared even when the request fails.
    EXPECT_EQ(*lplRecLength, 0u);

    strcpy(DQ_Name, "NOQUEUE");
    *lplRecLength = 9;
    EXPECT_EQ(Run_Command(11), ZOVDQ_RC_QUEUE_NOT_FOUND);
    EXPECT_EQ(*lplRecLength, 0u);
}

TEST_F(RequestTest, FailedQueryLeavesTheAttributesAtZero) {
    strcpy(DQ_Name, "NOQUEUE");
    MaxLength = 9;
    // Nonzero starting values make the zeros below evidence of clearing, not of a fresh state.
    Sequence = Force = SendId = KeyLength = 9;
    strcpy(Description, "old description");
    EXPECT_EQ(Run_Command(15), ZOVDQ_RC_QUEUE_NOT_FOUND);
    EXPECT_EQ(MaxLength, 0u);
    EXPECT_EQ(Sequence, 0);
    EXPECT_EQ(Force, 0);
    EXPECT_EQ(SendId, 0);
    EXPECT_EQ(KeyLength, 0);
}
