// malformed_test.cpp: answers a careless or hostile server may send: the
// program reads within the blocks it is given and never past its buffer.
#include "tests/dde/dde_fixture.h"

#include "buffers/buffers.h"
#include "resources/ids.h"
#include "state/request_state.h"

#include <algorithm>
#include <cstring>
#include <string>

TEST_F(DdeTest, DataIsBoundedByItsBlockAndByTheBuffer) {
    RunProgram([] {
        TestServer server;
        Initiate();
        Boxes();
        struct Case {
            std::string value;
            std::string start; // the buffer's first bytes afterwards
        };
        const Case cases[] = {
            {"ABC", "ABCxx"},                    // no NUL: the block's end bounds it
            {std::string("AB\0CD", 5), "ABxxx"}, // up to the first NUL
            {std::string(2000, 'L'), "LLLLL"},   // longer than the buffer
            {"", "xxxxx"},
        };
        for (const Case &c : cases) {
            std::memset(Buf, 'x', buf_size);
            server.PostData("BOUNDED", c.value, 0x2000);
            Settle();
            EXPECT_EQ(std::string(Buf, 5), c.start);
            EXPECT_EQ(Boxes().size(), 1u);
            if (c.value.size() > buf_size) {
                EXPECT_EQ(Buf[buf_size - 1], 'L'); // the whole buffer, and no more
            }
        }
        EXPECT_EQ(GlobalFindAtom("BOUNDED"), 0);
    });
}

TEST_F(DdeTest, DataWithoutAUsableBlockIsDropped) {
    RunProgram([] {
        TestServer server;
        Initiate();
        Boxes();
        std::memset(Buf, 'x', buf_size);
        HGLOBAL tiny = GlobalAlloc(GMEM_MOVEABLE, 2);
        PostMessage(hWnd1, WM_DDE_DATA, server.hwnd(), MAKELPARAM(tiny, GlobalAddAtom("T")));
        PostMessage(hWnd1, WM_DDE_DATA, server.hwnd(), MAKELPARAM(0xFFFE, GlobalAddAtom("T")));
        Settle();
        EXPECT_EQ(Boxes(), std::vector<std::string>{});
        EXPECT_EQ(Buf[0], 'x');
        EXPECT_EQ(GlobalFindAtom("T"), 0);
        EXPECT_EQ(GlobalSize(tiny), 0u); // freed: nothing else would
    });
}

TEST_F(DdeTest, ShortQueryAnswerReadsAsZerosAndAnUnterminatedDescriptionIsCut) {
    RunProgram([] {
        TestServer server;
        server.answer = [](const Received &) {};
        Initiate();
        Boxes();
        Command(IDM_DDE_REQUEST, [](HWND d) {
            SetDlgItemText(d, IDC_DDE_ITEM, "QRYDTAQ X");
            CheckDlgButton(d, IDC_DDE_QUERY, BST_CHECKED);
        });
        std::string value(64, 'D');
        value[0] = 7;
        value.replace(1, 9, 9, '\0');
        server.PostData("QRYDTAQ X", value.substr(0, 61), 0x3000); // no key length, no NUL
        Settle();
        const auto boxes = Boxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0], "Query Item: \nQRYDTAQ X\nMaximum Length = 7\nSequence = 0\nForce = "
                            "0\nSendId = 0\nDescription = " +
                                std::string(51, 'D') + "\nKey Length = 0");
    });
}

TEST_F(DdeTest, AcknowledgementsWithUnknownItemsOrBlocksReleaseNothingOfTheProgram) {
    RunProgram([] {
        TestServer server;
        Initiate();
        Boxes();
        const HGLOBAL mine = GlobalAlloc(GMEM_MOVEABLE, 8);
        // An acknowledgement naming a block the program did not hand over
        // is taken as one for an item, and the block is left alone.
        PostMessage(hWnd1, WM_DDE_ACK, server.hwnd(), MAKELPARAM(0x8000, mine));
        PostMessage(hWnd1, WM_DDE_ACK, server.hwnd(), MAKELPARAM(0x8000, 0));
        Settle();
        EXPECT_EQ(Boxes().size(), 2u);
        EXPECT_EQ(GlobalSize(mine), 8u);
        GlobalFree(mine);
    });
}

TEST_F(DdeTest, AFloodOfAnswersIsShownInOrderWithoutStackingBoxesWithoutEnd) {
    RunProgram([] {
        TestServer server;
        Initiate();
        Boxes();
        // Each box is closed from its own loop, which then still dispatches
        // the next answer waiting; so without a bound every answer of the
        // flood would open its box inside the one before, deeper and deeper
        // on the stack. How deep the stack went tells.
        static uintptr_t top = 0;
        static uintptr_t lowest = 0;
        win16test::SetModalObserver([](const win16test::ModalBox &box) {
            char here;
            const auto sp = reinterpret_cast<uintptr_t>(&here);
            top = top ? top : sp;
            lowest = lowest ? std::min(lowest, sp) : sp;
            const HWND h = box.hwnd;
            win16test::PostCallback([h] { win16test::ClickButton(h, IDOK); });
        });
        const int kFlood = 2000;
        for (int i = 0; i < kFlood; ++i)
            server.PostData("F" + std::to_string(i), std::string("x\0", 2), 0x2000);
        Settle();
        const auto boxes = Boxes();
        ASSERT_EQ(boxes.size(), (size_t)kFlood);
        for (int i = 0; i < kFlood; ++i) {
            ASSERT_EQ(boxes[i], "Data returned for item:\nF" + std::to_string(i) +
                                    "\nAn acknowledgement is NOT needed");
        }
        EXPECT_LT(top - lowest, 512u * 1024) << "the boxes stacked up";
    });
}
