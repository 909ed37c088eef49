// dde_fixture.cpp: the real program with a DDE server beside it.
#include "tests/dde/dde_fixture.h"

#include "state/request_state.h"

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

} // namespace

Dde_Fields Dde_Fields::Now() {
    return {App_Name,     Tpc_Name, Net_Name,   Cmd_Str,    szData,    cfClipBd, fDoingQuery,
            fStillLocked, fRelease, fDoingInit, hDdeAdvise, hCommands, hData,    aItem};
}

Held Held::Now() {
    return {win16test::GlobalBlocksInUse(), win16test::AtomReferencesInUse()};
}

std::ostream &operator<<(std::ostream &os, const Held &h) {
    return os << h.blocks << " blocks, " << h.atoms << " atom references";
}

void Fill_Everything(HWND d) {
    for (int16_t id : {550, 551, 552, 553, 554, 555})
        SetDlgItemText(d, id, "12");
    for (int16_t id : {501, 511, 512, 513})
        CheckDlgButton(d, id, BST_CHECKED);
}

void DdeTest::Command(UINT id, const std::function<void(HWND)> &fill, int16_t button) {
    AnswerDialogsWith(button, fill);
    Choose(id);
}

void DdeTest::Initiate(const char *app, const char *topic) {
    Command(330, [app, topic](HWND d) {
        SetDlgItemText(d, 552, app);
        SetDlgItemText(d, 553, topic);
    });
}

std::vector<std::string> DdeTest::Boxes() {
    std::vector<std::string> texts;
    for (const win16test::ModalBox &box : win16test::ModalLog())
        if (box.isMessageBox)
            texts.push_back(box.text);
    win16test::ClearModalLog();
    return texts;
}

void DdeTest::Settle() {
    win16test::ProcessPending();
}

HGLOBAL DdeTest::Probe_Handle() {
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, 1);
    GlobalFree(h);
    return h;
}

void DdeTest::Cancel_Every_Dialog() {
    std::strcpy(Net_Name, "OLD");
    std::strcpy(szData, "OLD DATA");
    cfClipBd = 9;
    for (const DdeDialog &d : kDialogs) {
        win16test::ClearModalLog();
        const Dde_Fields before = Dde_Fields::Now();
        const HGLOBAL probe = Probe_Handle();
        DQ_RC = 5;
        Command(d.menu, Fill_Everything, 121);
        ASSERT_EQ(win16test::ModalLog().size(), 1u) << d.tmpl;
        EXPECT_EQ(win16test::ModalLog()[0].templateName, d.tmpl);
        EXPECT_EQ(win16test::ModalLog()[0].caption, d.caption);
        EXPECT_EQ(wType, d.code);
        EXPECT_EQ(DQ_RC, 5) << d.tmpl; // Run_Command did not run
        EXPECT_TRUE(Dde_Fields::Now() == before) << d.tmpl;
        EXPECT_EQ(Probe_Handle(), (HGLOBAL)(probe + 1)) << d.tmpl;
    }
    win16test::ClearModalLog();
}
