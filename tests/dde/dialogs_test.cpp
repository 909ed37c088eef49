// dialogs_test.cpp: the seven DDE dialogs: captions, what OK stores with its
// limits, and that Cancel or a failed allocation changes nothing.
#include "tests/dde/dde_fixture.h"

#include "shell/request_state.h"

#include <cstring>

namespace {

struct DdeDialog {
    UINT menu;
    WORD code;
    const char *tmpl;
    const char *caption;
};

const DdeDialog kDialogs[] = {
    {330, 26, "DLG_INIT", "DDE Initiate"},     {328, 27, "DLG_ADVISE", "DDE Advise"},
    {329, 28, "DLG_UNADVISE", "DDE Unadvise"}, {331, 29, "DLG_EXE", "DDE Execute"},
    {333, 30, "DLG_ACK", "DDE Acknowledge"},   {332, 31, "DLG_REQ", "DDE Request"},
    {334, 32, "DLG_POKE", "DDE Poke"},
};

// Every edit and check box of the DDE templates, filled and checked.
void Fill_Everything(HWND d) {
    for (int16_t id : {550, 551, 552, 553, 554, 555})
        SetDlgItemText(d, id, "12");
    for (int16_t id : {501, 511, 512, 513})
        CheckDlgButton(d, id, BST_CHECKED);
}

// The DDE fields, to see that nothing changed.
struct Snapshot {
    std::string app, topic, net, cmd, data;
    WORD cf;
    int16_t query, locked, release, init;
    HGLOBAL advise, commands, poke;
    ATOM item;
    bool operator==(const Snapshot &) const = default;
};
Snapshot Take() {
    return {App_Name,     Tpc_Name, Net_Name,   Cmd_Str,    szData,    cfClipBd, fDoingQuery,
            fStillLocked, fRelease, fDoingInit, hDdeAdvise, hCommands, hData,    aItem};
}

} // namespace

TEST_F(DdeTest, CancelInEveryDdeDialogSendsAllocatesAndChangesNothing) {
    RunProgram([] {
        TestServer server;
        Initiate();
        Boxes();
        std::strcpy(Net_Name, "OLD");
        std::strcpy(szData, "OLD DATA");
        cfClipBd = 9;
        const size_t sent = server.received().size();
        for (const DdeDialog &d : kDialogs) {
            const Snapshot before = Take();
            const HGLOBAL probe = Probe_Handle();
            DQ_RC = 5;
            Command(d.menu, Fill_Everything, 121);
            ASSERT_EQ(win16test::ModalLog().size(), 1u) << d.tmpl;
            EXPECT_EQ(win16test::ModalLog()[0].templateName, d.tmpl);
            EXPECT_EQ(win16test::ModalLog()[0].caption, d.caption);
            EXPECT_EQ(wType, d.code);
            EXPECT_EQ(DQ_RC, 5) << d.tmpl; // Run_Command did not run
            EXPECT_TRUE(Take() == before) << d.tmpl;
            EXPECT_EQ(Probe_Handle(), (HGLOBAL)(probe + 1)) << d.tmpl;
            Boxes();
        }
        EXPECT_EQ(server.received().size(), sent);
    });
}

TEST_F(DdeTest, OkStoresEachFieldCutToItsLimit) {
    RunProgram([] {
        TestServer server;
        server.answer = [](const Received &) {};
        Command(330, [](HWND d) {
            SetDlgItemText(d, 552, std::string(70, 'a').c_str());
            SetDlgItemText(d, 553, std::string(70, 't').c_str());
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
            Command(329, [text](HWND d) { SetDlgItemText(d, 551, text); });
            EXPECT_EQ(cfClipBd, format.second) << text;
            Boxes(); // "GlobalAddAtom failed" for the empty item
        }
        Command(332, [](HWND d) {
            SetDlgItemText(d, 555, std::string(320, 'n').c_str());
            SetDlgItemText(d, 551, "1");
        });
        EXPECT_EQ(std::strlen(Net_Name), 299u);
        Command(334, [](HWND d) {
            SetDlgItemText(d, 550, "Q");
            SetDlgItemText(d, 555, std::string(400, 'd').c_str());
        });
        EXPECT_EQ(std::strlen(szData), 299u);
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
        Command(332, [](HWND d) { SetDlgItemText(d, 555, std::string(256, 'n').c_str()); });
        const auto boxes = Boxes();
        ASSERT_EQ(boxes.size(), 1u);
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
            const Snapshot before = Take();
            const size_t sent = server.received().size();
            Command(menu, [](HWND d) {
                Fill_Everything(d);
                win16test::FailNextAllocations(1);
            });
            EXPECT_EQ(Boxes(), std::vector<std::string>{"GlobalAlloc failed: there is no memory "
                                                        "for the DDE message.\nNothing has been "
                                                        "sent."})
                << menu;
            EXPECT_TRUE(Take() == before) << menu;
            EXPECT_EQ(server.received().size(), sent) << menu;
        }
        win16test::FailNextAllocations(0);
    });
}
