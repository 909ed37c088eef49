// open_dialog_test.cpp: answers of the server that come while a dialog or a
// result box is open. Each is shown in a box of its own over it; the open
// dialog or box goes on with the command the user chose, and only the
// initiate's own answers come from a window that is not the server's.
#include "tests/dde/dde_fixture.h"

#include "resources/ids.h"
#include "state/command_table.h"
#include "state/request_state.h"
#include "zovdq/zovdq.h"

#include <cstring>

using Texts = std::vector<std::string>;

namespace {

// Answers every box with OK and fills every dialog with `fill`, which the
// test makes send an answer while the dialog is open; `inBox` runs while a
// result box whose text starts with `boxText` is open.
void Answer_With(const std::function<void(HWND)> &fill, const std::string &boxText = "",
                 const std::function<void()> &inBox = {}) {
    win16test::SetModalObserver([=](const win16test::ModalBox &box) {
        if (!box.isMessageBox) {
            fill(box.hwnd);
            win16test::ClickButton(box.hwnd, IDC_OK);
            return;
        }
        if (inBox && !boxText.empty() && box.text.rfind(boxText, 0) == 0)
            inBox();
        win16test::ClickButton(box.hwnd, IDOK);
    });
}

} // namespace

TEST_F(DdeTest, DataThatComesWhileADialogIsOpenLeavesTheDialogItsCommand) {
    RunProgram([] {
        TestServer server;
        Initiate();
        Boxes();
        struct Case {
            UINT row;
            WORD code;
            std::function<void(HWND)> fill;
            const char *result; // the box of the command itself, if any
        };
        const Case cases[] = {
            {IDM_DDE_POKE, CMD_DDE_POKE,
             [](HWND d) {
                 SetDlgItemText(d, IDC_DDE_PATH, "Q2");
                 SetDlgItemText(d, IDC_DDE_ITEM, "POKEDATA");
                 SetDlgItemText(d, IDC_DDE_FORMAT, "1");
             },
             "DDE command was successful"},
            {IDM_CREATE, CMD_CREATE,
             [](HWND d) {
                 SetDlgItemText(d, IDC_CREATE_QUEUE, "NEWQ");
                 SetDlgItemText(d, IDC_CREATE_SYSTEM, "SYSA");
                 SetDlgItemText(d, IDC_CREATE_MAX_LENGTH, "100");
             },
             "Return Code = 0"},
        };
        for (const Case &c : cases) {
            Answer_With([&](HWND d) {
                c.fill(d);
                server.PostData("Q1", std::string("THIRD\0", 6), 0x2000);
                Settle(); // the data box opens and closes over the dialog
                EXPECT_EQ(wType, c.code);
            });
            Choose(c.row);
            EXPECT_EQ(Boxes(), (Texts{"Data returned for item:\nQ1\nAn acknowledgement is NOT "
                                      "needed",
                                      c.result}))
                << c.row;
            EXPECT_EQ(wType, c.code);
        }
        ASSERT_EQ(server.Of(WM_DDE_POKE).size(), 1u);
        EXPECT_EQ(server.Of(WM_DDE_POKE)[0].item, "Q2");
        EXPECT_TRUE(server.Of(WM_DDE_ACK).empty());
        EXPECT_EQ(ZOVDQ_CLEAR(0, "NEWQ", "SYSA"), 0); // it was created
    });
}

TEST_F(DdeTest, DataThatComesWhileAReceivesBoxIsOpenLeavesItsCleanUp) {
    RunProgram([] {
        TestServer server;
        Initiate();
        Boxes();
        ASSERT_EQ(ZOVDQ_CREATE(0, "RQ", "SYSA", 100, 0, 0, 0, 0, nullptr), 0);
        ASSERT_EQ(ZOVDQ_SEND(0, "RQ", "SYSA", "ENTRY", 5), 0);
        Answer_With(
            [](HWND d) {
                SetDlgItemText(d, IDC_RECEIVE_QUEUE, "RQ");
                SetDlgItemText(d, IDC_RECEIVE_SYSTEM, "SYSA");
            },
            "Return Code = 0\nMessage Length = 5",
            [&server] {
                server.PostData("Q1", std::string("X\0", 2), 0x2000);
                Settle();
            });
        Choose(IDM_RECEIVE);
        const Texts boxes = Boxes();
        ASSERT_EQ(boxes.size(), 2u);
        EXPECT_EQ(boxes[1], "Data returned for item:\nQ1\nAn acknowledgement is NOT needed");
        EXPECT_EQ(wType, 9);
        // The receive's box has closed: its received-entry set is reset.
        EXPECT_EQ(*lplRecLength, 0u);
        EXPECT_EQ(std::string(lpachSenderInfo, 3), "   ");
    });
}

TEST_F(DdeTest, WhileTheInitiatesBoxIsOpenOnlyTheServerIsListenedTo) {
    RunProgram([] {
        TestServer server;
        TestServer stranger("OTHER");
        bool posted = false;
        win16test::SetModalObserver([&stranger, &posted](const win16test::ModalBox &box) {
            if (!box.isMessageBox) {
                SetDlgItemText(box.hwnd, IDC_DDE_APP, "TESTSRV");
                win16test::ClickButton(box.hwnd, IDC_OK);
                return;
            }
            if (box.text == "DDE_INITIATE was successful" && !posted) {
                posted = true;
                stranger.client = hWnd1;
                stranger.PostAck(0x8000, "S");
                Settle();
            }
            win16test::ClickButton(box.hwnd, IDOK);
        });
        Choose(IDM_DDE_INIT);
        EXPECT_EQ(Boxes(), Texts{"DDE_INITIATE was successful"});
        EXPECT_EQ(hWndServer, server.hwnd());
        EXPECT_EQ(GlobalFindAtom("S"), 0);
    });
}
