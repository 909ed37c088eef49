// resize_request_test.cpp: resizing a buffer that a receive request is
// pending on, through the menus as the user does it.
//
// A receive request gives the library the current buffer's address; a
// resize may move the block. The library must have let go of the request
// before, whatever else is pending in the conversation (a put's deferred
// error stays for the user's next request, the host's last message stays).
#include "tests/support/tarnel_fixture.h"

#include "resources/ids.h"
#include "zovdq/zovdq.h"

#include <unistd.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

using Fields = std::vector<std::pair<int16_t, std::string>>;

// A system of this test process only: every test starts a fresh program but
// the data directory lives as long as the process.
std::string Test_System(const char *tag) {
    return std::string(tag) + std::to_string(getpid() % 100000);
}

// Chooses a menu item whose dialog is filled with `fields`; `clicks` are
// pressed (radio buttons) before OK. Message boxes are answered with OK.
void Choose_With(UINT id, const Fields &fields, const std::vector<int16_t> &clicks = {}) {
    AnswerDialogsWith(IDC_OK, [&](HWND dialog) {
        for (const auto &[control, text] : fields) {
            SetDlgItemText(dialog, control, text.c_str());
        }
        for (int16_t control : clicks) {
            win16test::ClickButton(dialog, control);
        }
    });
    win16test::ChooseMenuItem(hWnd1, id);
    win16test::ProcessPending();
    win16test::SetModalObserver({});
}

struct Steps {
    std::string sys;

    void Receive_Request(const char *queue) const {
        Choose_With(IDM_RECEIVE_REQUEST, {{IDC_RECEIVE_QUEUE, queue},
                                          {IDC_RECEIVE_SYSTEM, sys},
                                          {IDC_RECEIVE_WAIT, "0"},
                                          {IDC_RECEIVE_SEND_ID, "1"},
                                          {IDC_RECEIVE_LENGTH, "0"}});
    }
    void Put(const char *queue, const char *text) const { Fill_And_Send(IDM_PUT, queue, text); }
    void Send(const char *queue, const char *text) const { Fill_And_Send(IDM_SEND, queue, text); }
    // The send dialog with the manual fill of `text`.
    void Fill_And_Send(UINT id, const char *queue, const char *text) const {
        Choose_With(id,
                    {{IDC_SEND_QUEUE, queue},
                     {IDC_SEND_SYSTEM, sys},
                     {IDC_SEND_LENGTH, std::to_string(strlen(text))},
                     {IDC_SEND_FILL_TEXT, text}},
                    {IDC_SEND_MANUAL});
    }
    void Receive_Previous(const char *queue) const {
        Choose_With(IDM_RECEIVE_PREVIOUS, {{IDC_DQSYS_QUEUE, queue}, {IDC_DQSYS_SYSTEM, sys}});
    }
    void Get_Message() const {
        Choose_With(IDM_GET_MESSAGE, {{IDC_DQSYS_QUEUE, "ANY"}, {IDC_DQSYS_SYSTEM, sys}});
    }
    void Adjust(const char *size) const {
        Choose_With(IDM_ADJUST_BUFFER, {{IDC_ADJUST_SIZE, size}});
    }
};

std::vector<win16test::ModalBox> Message_Boxes() {
    std::vector<win16test::ModalBox> boxes;
    for (const win16test::ModalBox &box : win16test::ModalLog()) {
        if (box.isMessageBox) {
            boxes.push_back(box);
        }
    }
    return boxes;
}

void Create_Queue(const std::string &sys, const char *queue) {
    ASSERT_EQ(ZOVDQ_CREATE(0, queue, sys.c_str(), 100, 0, 0, 0, 1, "resize"), 0);
}

} // namespace

// The sequence that once completed the request into the freed block: the
// resize's cancel got the put's deferred error, and the request stayed with
// the library while the program forgot it.
TEST_F(TarnelTest, ResizeEndsThePendingRequestAndKeepsTheDeferredPutError) {
    Steps s{Test_System("RSA")};
    Create_Queue(s.sys, "PQ");
    RunProgram([&] {
        s.Receive_Request("PQ");
        ASSERT_EQ(DQ_RC, 0);
        s.Put("NOQ", "lost!");
        ASSERT_EQ(DQ_RC, 0); // the host's answer comes with the next call
        win16test::ClearModalLog();
        s.Adjust("8192");
        EXPECT_EQ(buf_size, 8192);
        EXPECT_TRUE(Message_Boxes().empty());

        // The user's next request gets the put's error, not the resize.
        s.Send("PQ", "hello");
        EXPECT_EQ(DQ_RC, ZOVDQ_RC_QUEUE_NOT_FOUND);
        s.Receive_Previous("PQ");
        EXPECT_EQ(DQ_RC, ZOVDQ_RC_NO_REQUEST);
        EXPECT_EQ(*lplRecLength, 0u);

        // The library holds nothing into the old block: an entry sent now
        // stays on the queue.
        s.Send("PQ", "hello");
        ASSERT_EQ(DQ_RC, 0);
        s.Receive_Previous("PQ");
        EXPECT_EQ(DQ_RC, ZOVDQ_RC_NO_REQUEST);
        char data[16];
        uint32_t length = sizeof data;
        EXPECT_EQ(ZOVDQ_RECEIVE(0, "PQ", s.sys.c_str(), 0, 0, data, &length, nullptr), 0);
        EXPECT_EQ(std::string(data, length), "hello");
    });
}

// The hidden cancel leaves the host's last message as the put left it.
TEST_F(TarnelTest, ResizeKeepsTheHostsLastMessage) {
    Steps s{Test_System("RSB")};
    Create_Queue(s.sys, "PQ");
    RunProgram([&] {
        s.Receive_Request("PQ");
        s.Put("NOQ", "lost!");
        s.Get_Message();
        std::string before(msgd, (size_t)MsgLength);
        ASSERT_NE(before.find("NOQ"), std::string::npos) << before;
        s.Adjust("1024");
        s.Get_Message();
        EXPECT_EQ(std::string(msgd, (size_t)MsgLength), before);
    });
}

// A resize that fails keeps the buffer as it was; its request is gone all
// the same, and the user is told so.
TEST_F(TarnelTest, FailedResizeTellsThatThePendingRequestWasCancelled) {
    Steps s{Test_System("RSC")};
    Create_Queue(s.sys, "PQ");
    RunProgram([&] {
        s.Receive_Request("PQ");
        ASSERT_EQ(DQ_RC, 0);
        win16test::ClearModalLog();
        win16test::FailNextAllocations(1);
        s.Adjust("8192");
        EXPECT_EQ(buf_size, 512);
        std::vector<win16test::ModalBox> boxes = Message_Boxes();
        ASSERT_EQ(boxes.size(), 2u);
        EXPECT_EQ(boxes[0].caption, "ALLOCATE");
        EXPECT_EQ(boxes[0].text, "File processing error.");
        EXPECT_EQ(boxes[1].caption, "Adjust Buffer Size");
        EXPECT_EQ(boxes[1].text, "The buffer keeps its size. Its pending receive request was "
                                 "cancelled.");
        s.Receive_Previous("PQ");
        EXPECT_EQ(DQ_RC, ZOVDQ_RC_NO_REQUEST);

        // Without a pending request a failed resize says only that it failed.
        win16test::ClearModalLog();
        win16test::FailNextAllocations(1);
        s.Adjust("8192");
        boxes = Message_Boxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].caption, "ALLOCATE");
    });
}
