// dde_fixture.cpp: the real program with a DDE server beside it.
#include "tests/dde/dde_fixture.h"

#include "resources/ids.h"
#include "state/command_table.h"
#include "state/request_state.h"

#include <cstring>

namespace {

// Drives the program's DDE menu items and compares its state before and after. A command first
// sets the answer for the coming dialog, then picks the menu item. Snapshots copy the program's
// globals, and a handle drawn before and after a command shows whether memory was allocated in
// between.
struct DdeDialog {
    UINT menu;
    WORD code;
    const char *tmpl;
    const char *caption;
};

const DdeDialog kDialogs[] = {
    {IDM_DDE_INIT, CMD_DDE_INITIATE, "DLG_INIT", "DDE Initiate"},
    {IDM_DDE_ADVISE, CMD_DDE_ADVISE, "DLG_ADVISE", "DDE Advise"},
    {IDM_DDE_UNADVISE, CMD_DDE_UNADVISE, "DLG_UNADVISE", "DDE Unadvise"},
    {IDM_DDE_EXECUTE, CMD_DDE_EXECUTE, "DLG_EXE", "DDE Execute"},
    {IDM_DDE_ACKNOWLEDGE, CMD_DDE_ACKNOWLEDGE, "DLG_ACK", "DDE Acknowledge"},
    {IDM_DDE_REQUEST, CMD_DDE_REQUEST, "DLG_REQ", "DDE Request"},
    {IDM_DDE_POKE, CMD_DDE_POKE, "DLG_POKE", "DDE Poke"},
};

} // namespace

Dde_Fields Dde_Fields::Now() {
    // The order must follow the members of Dde_Fields: the flags share one type and so do the
    // handles, so a swap would compile unnoticed.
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
    for (int16_t id :
         {IDC_DDE_PATH, IDC_DDE_FORMAT, IDC_DDE_APP, IDC_DDE_TOPIC, IDC_DDE_COMMANDS, IDC_DDE_ITEM})
        SetDlgItemText(d, id, "12");
    for (int16_t id : {IDC_DDE_ACK_REQUESTED, IDC_DDE_RELEASE, IDC_DDE_LEAVE_LOCKED, IDC_DDE_QUERY})
        CheckDlgButton(d, id, BST_CHECKED);
}

void DdeTest::Command(UINT id, const std::function<void(HWND)> &fill, int16_t button) {
    // The answer must be in place first, because the dialog is filled and closed while Choose
    // runs.
    AnswerDialogsWith(button, fill);
    Choose(id);
}

void DdeTest::Initiate(const char *app, const char *topic) {
    Command(IDM_DDE_INIT, [app, topic](HWND d) {
        SetDlgItemText(d, IDC_DDE_APP, app);
        SetDlgItemText(d, IDC_DDE_TOPIC, topic);
    });
}

std::vector<std::string> DdeTest::Boxes() {
    std::vector<std::string> texts;
    for (const win16test::ModalBox &box : win16test::ModalLog())
        if (box.isMessageBox)
            texts.push_back(box.text);
    // Dialog entries are dropped too, though only message box texts are returned.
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
    // These values differ from the "12" of Fill_Everything, so a cancelled dialog that stored its
    // text would fail the comparison below.
    std::strcpy(Net_Name, "OLD");
    std::strcpy(szData, "OLD DATA");
    cfClipBd = 9;
    for (const DdeDialog &d : kDialogs) {
        win16test::ClearModalLog();
        const Dde_Fields before = Dde_Fields::Now();
        const HGLOBAL probe = Probe_Handle();
        DQ_RC = 5;
        Command(d.menu, Fill_Everything, IDC_CANCEL);
        ASSERT_EQ(win16test::ModalLog().size(), 1u) << d.tmpl;
        EXPECT_EQ(win16test::ModalLog()[0].templateName, d.tmpl);
        EXPECT_EQ(win16test::ModalLog()[0].caption, d.caption);
        // The menu choice sets wType even if the dialog is cancelled; Dde_Fields does not hold it.
        EXPECT_EQ(wType, d.code);
        EXPECT_EQ(DQ_RC, 5) << d.tmpl; // Run_Command did not run
        EXPECT_TRUE(Dde_Fields::Now() == before) << d.tmpl;
        // If the first probe gave 40, this one gives 41 only when nothing was allocated in
        // between.
        EXPECT_EQ(Probe_Handle(), (HGLOBAL)(probe + 1)) << d.tmpl;
    }
    win16test::ClearModalLog();
}
