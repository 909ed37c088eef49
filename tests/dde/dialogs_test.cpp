// dialogs_test.cpp: the seven DDE dialogs: captions, what OK stores with its
// limits, and that Cancel or a failed allocation changes nothing.
#include "tests/dde/dde_fixture.h"

#include "resources/ids.h"
#include "state/request_state.h"

#include <cstring>

// Checks what the DDE dialogs leave in the program's globals and what reaches the server after
// Cancel, OK or a failure. The tests run inside the program's loop with a test server alive, and
// most begin with an initiate whose boxes are thrown away. The number of messages received or the
// fields are then noted, a command is run, and the two states are compared.
TEST_F(DdeTest, CancelInEveryDdeDialogSendsAllocatesAndChangesNothing) {
    RunProgram([] {
        TestServer server;
        Initiate();
        Boxes();
        const size_t sent = server.received().size();
        Cancel_Every_Dialog();
        EXPECT_EQ(server.received().size(), sent);
    });
}

TEST_F(DdeTest, OkStoresEachFieldCutToItsLimit) {
    RunProgram([] {
        TestServer server;
        // The server stays silent, so no answer frees the poke's block before its size is read at
        // the end.
        server.answer = [](const Received &) {};
        Command(IDM_DDE_INIT, [](HWND d) {
            SetDlgItemText(d, IDC_DDE_APP, std::string(70, 'a').c_str());
            SetDlgItemText(d, IDC_DDE_TOPIC, std::string(70, 't').c_str());
        });
        EXPECT_EQ(std::string(App_Name), std::string(59, 'a'));
        EXPECT_EQ(std::string(Tpc_Name), std::string(59, 't'));
        Initiate();
        Boxes();
        // A clipboard format that is no number gives 0; the largest is 65535.
        const std::pair<const char *, WORD> formats[] = {
            {"abc", 0}, {"", 0}, {"65535", 65535}, {"7", 7}};
        for (const auto &format : formats) {
            const char *text = format.first;
            // The item is left empty, so the command ends in an error box, yet the format typed
            // beside it is still stored.
            Command(IDM_DDE_UNADVISE, [text](HWND d) { SetDlgItemText(d, IDC_DDE_FORMAT, text); });
            EXPECT_EQ(cfClipBd, format.second) << text;
            Boxes(); // "GlobalAddAtom failed" for the empty item
        }
        Command(IDM_DDE_REQUEST, [](HWND d) {
            SetDlgItemText(d, IDC_DDE_ITEM, std::string(320, 'n').c_str());
            SetDlgItemText(d, IDC_DDE_FORMAT, "1");
        });
        EXPECT_EQ(std::strlen(Net_Name), 299u);
        Command(IDM_DDE_POKE, [](HWND d) {
            SetDlgItemText(d, IDC_DDE_PATH, "Q");
            SetDlgItemText(d, IDC_DDE_ITEM, std::string(400, 'd').c_str());
        });
        EXPECT_EQ(std::strlen(szData), 299u);
        // The block is sized from the cut text: 4 + 299 + 1 = 304 bytes, although 400 characters
        // were typed.
        EXPECT_EQ(GlobalSize(hData), 4u + 299 + 1);
        EXPECT_EQ(fRelease, 0);
    });
}

TEST_F(DdeTest, ItemNameThatCannotBeAnAtomSendsNothing) {
    RunProgram([] {
        TestServer server;
        Initiate();
        Boxes();
        const size_t sent = server.received().size();
        const ATOM before = aItem;
        // 299 characters are kept, but an atom takes at most 255.
        Command(IDM_DDE_REQUEST,
                [](HWND d) { SetDlgItemText(d, IDC_DDE_ITEM, std::string(256, 'n').c_str()); });
        const auto boxes = Boxes();
        ASSERT_EQ(boxes.size(), 1u);
        // Searching backwards from position 0 can match only there, so this compares just the
        // start of the text.
        EXPECT_EQ(boxes[0].rfind("GlobalAddAtom failed for the item name \"nnn", 0), 0u)
            << boxes[0];
        EXPECT_EQ(server.received().size(), sent);
        EXPECT_EQ(aItem, before);
    });
}

TEST_F(DdeTest, FailedAllocationEndsTheDialogAndChangesNothing) {
    RunProgram([] {
        TestServer server;
        Initiate();
        Boxes();
        for (UINT menu : {328u, 331u, 334u}) {
            const Dde_Fields before = Dde_Fields::Now();
            const size_t sent = server.received().size();
            Command(menu, [](HWND d) {
                Fill_Everything(d);
                // Set from inside the open dialog, so that the failure hits the first allocation
                // after it is filled and not one made earlier, while the menu item was opening it.
                win16test::FailNextAllocations(1);
            });
            EXPECT_EQ(Boxes(), std::vector<std::string>{"GlobalAlloc failed: there is no memory "
                                                        "for the DDE message.\nNothing has been "
                                                        "sent."})
                << menu;
            EXPECT_TRUE(Dde_Fields::Now() == before) << menu;
            EXPECT_EQ(server.received().size(), sent) << menu;
        }
        // Clears a failure that was set but not used up, so that it cannot hit a later allocation.
        win16test::FailNextAllocations(0);
    });
}
