// dialogs.cpp: dialogs and their controls without a window system.
//
// A dialog cannot open, so DialogBox fails with -1 and the calls on its
// controls find none: texts read as empty, numbers as 0 and not translated.
#include "platform/win16.h"

DLGPROC MakeProcInstance(DLGPROC lpProc, HINSTANCE hInstance) {
    return lpProc;
}
void FreeProcInstance(DLGPROC lpProc) {}

int16_t DialogBox(HINSTANCE hInstance, LPCSTR lpszDlgTemp, HWND hWndOwner, DLGPROC dlgprc) {
    return -1;
}

void EndDialog(HWND hDlg, int16_t nResult) {}
HWND GetDlgItem(HWND hDlg, int16_t nIDDlgItem) {
    return 0;
}
int16_t GetDlgCtrlID(HWND hWnd) {
    return 0;
}

int16_t GetDlgItemText(HWND hDlg, int16_t nIDDlgItem, LPSTR lpsz, int16_t cbMax) {
    if (lpsz != nullptr && cbMax > 0) {
        lpsz[0] = '\0';
    }
    return 0;
}

void SetDlgItemText(HWND hDlg, int16_t nIDDlgItem, LPCSTR lpsz) {}

UINT GetDlgItemInt(HWND hDlg, int16_t nIDDlgItem, BOOL *lpfTranslated, BOOL fSigned) {
    if (lpfTranslated != nullptr) {
        *lpfTranslated = FALSE;
    }
    return 0;
}

void SetDlgItemInt(HWND hDlg, int16_t nIDDlgItem, UINT uValue, BOOL fSigned) {}
UINT IsDlgButtonChecked(HWND hDlg, int16_t nIDButton) {
    return BST_UNCHECKED;
}
void CheckDlgButton(HWND hDlg, int16_t nIDButton, UINT uCheck) {}

void CheckRadioButton(HWND hDlg, int16_t nIDFirstButton, int16_t nIDLastButton,
                      int16_t nIDCheckButton) {}

LRESULT SendDlgItemMessage(HWND hDlg, int16_t nIDDlgItem, UINT uMsg, WPARAM wParam, LPARAM lParam) {
    return 0;
}

int16_t DlgDirList(HWND hDlg, LPSTR lpszPath, int16_t nIDListBox, int16_t nIDStaticPath,
                   UINT uFileType) {
    return 0;
}

BOOL DlgDirSelect(HWND hDlg, LPSTR lpszPath, int16_t nIDListBox) {
    return FALSE;
}
