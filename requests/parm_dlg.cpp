// parm_dlg.cpp: ParmDlgProc, the dialog procedure of every parameter dialog.
//
// It fits the shared template to the command in wType (caption, hidden
// label and edit, from the command's row) and on OK stores what was entered into the request state.
// It serves the data queue dialogs, the DDE dialogs and, through its own
// branch, the buffer size dialog.
#include "state/request_state.h"

#include "buffers/buffers.h"
#include "requests/parm_dlg.h"
#include "requests/send_fill.h"
#include "resources/ids.h"
#include "state/command_table.h"

namespace {

BOOL init_dialog(HWND hWndDlg) {
    const Command *c = Find_Command(wType);
    if (!c || !c->caption)
        return FALSE;
    SetWindowText(hWndDlg, c->caption);
    if (c->hideLabel) {
        ShowWindow(GetDlgItem(hWndDlg, c->hideLabel), SW_HIDE);
        ShowWindow(GetDlgItem(hWndDlg, c->hideEdit), SW_HIDE);
    }
    if (wType >= CMD_SEND && wType <= CMD_PUT_KEYED)
        Limit_Fill_Text(hWndDlg);
    return TRUE;
}

BOOL command(HWND hWndDlg, WPARAM id) {
    switch (id) {
    case IDC_OK:
        if (!Store_Parms(hWndDlg, wType))
            return FALSE; // the send-data fill or a DDE block ended the dialog with 0
        EndDialog(hWndDlg, 1);
        return TRUE;
    case IDC_CANCEL: EndDialog(hWndDlg, 0); return FALSE;
    default:
        // Escape (command 2) and every other control leave the dialog open.
        return FALSE;
    }
}

} // namespace

BOOL ParmDlgProc(HWND hWndDlg, UINT wMsgID, WPARAM wParam, LPARAM lParam) {
    if (wType == CMD_ADJUST_BUFFER)
        return Adjust_Dlg(hWndDlg, wMsgID, wParam, lParam);

    switch (wMsgID) {
    case WM_INITDIALOG: return init_dialog(hWndDlg);
    case WM_COMMAND: return command(hWndDlg, wParam);
    default: return FALSE;
    }
}
