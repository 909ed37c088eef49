// adjust_dlg.cpp: the buffer size dialog DLG_ADJUST (command code 19).
#include "buffers/buffers.h"

#include "resources/ids.h"
#include "state/request_state.h"

BOOL Adjust_Dlg(HWND hWndDlg, UINT wMsgID, WPARAM wParam, LPARAM) {
    switch (wMsgID) {
    case WM_INITDIALOG: SetWindowText(hWndDlg, "Adjust Buffer Size"); return TRUE;
    case WM_COMMAND:
        switch (wParam) {
        case IDC_OK: {
            // The requested size for adjust_buf; 0 when the text is no
            // number from 0 to 65535, which adjust_buf refuses.
            UINT size = GetDlgItemInt(hWndDlg, IDC_ADJUST_SIZE, Trans, FALSE);
            buf_size = *Trans ? size : 0;
            EndDialog(hWndDlg, 1);
            return TRUE;
        }
        case IDC_CANCEL: EndDialog(hWndDlg, 0); return FALSE;
        default: return FALSE;
        }
    default: return FALSE;
    }
}
