// parm_dlg.cpp: ParmDlgProc, the dialog procedure of every parameter dialog.
//
// It fits the shared template to the command in wType (caption, hidden
// label and edit) and on OK stores what was entered into the request state.
// It serves the data queue dialogs, the DDE dialogs and, through its own
// branch, the buffer size dialog.
#include "state/request_state.h"

#include "buffers/buffers.h"
#include "requests/parm_dlg.h"
#include "requests/send_fill.h"
#include "resources/ids.h"

namespace {

BOOL init_dialog(HWND hWndDlg) {
    const ParmDlgLayout *layout = Find_Parm_Layout(wType);
    if (!layout)
        return FALSE;
    SetWindowText(hWndDlg, layout->caption);
    if (layout->hideLabel) {
        ShowWindow(GetDlgItem(hWndDlg, layout->hideLabel), SW_HIDE);
        ShowWindow(GetDlgItem(hWndDlg, layout->hideEdit), SW_HIDE);
    }
    if (wType >= 5 && wType <= 8)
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
    if (wType == 19)
        return Adjust_Dlg(hWndDlg, wMsgID, wParam, lParam);

    switch (wMsgID) {
    case WM_INITDIALOG: return init_dialog(hWndDlg);
    case WM_COMMAND: return command(hWndDlg, wParam);
    default: return FALSE;
    }
}
