// dde_replies.cpp: the main window's branches for the DDE server's answers
// (WM_DDE_ACK, WM_DDE_DATA, WM_DDE_TERMINATE). Each sets wType for its
// answer and shows it in the result box.
#include "shell/main_window.h"

#include "dde/dde.h"
#include "requests/requests.h"
#include "shell/request_state.h"

// A result box runs its own message loop, so a later answer may be handled
// while it is open and change wType: what this answer must still release
// is decided before the box.
void Dde_Ack(WPARAM wParam, LPARAM lParam) {
    const bool initiate = fDoingInit != 0;
    hWndServer = wParam;
    if (initiate) {
        // The initiate's answer: its atoms are the server's, given to us.
        wType = 26;
        GlobalDeleteAtom(LOWORD(lParam));
        GlobalDeleteAtom(HIWORD(lParam));
        Show_Results();
        fDoingInit = 0;
    } else {
        wType = 27;
        wStatus = LOWORD(lParam);
        Show_Results();
    }
    if (fStillLocked == 1) {
        GlobalUnlock(hData);
        fStillLocked = 0;
    }
    if (!initiate)
        Release_Answered(LOWORD(lParam), HIWORD(lParam));
}

void Dde_Data(HWND hWnd, LPARAM lParam) {
    wType = 30;
    hDdeData = LOWORD(lParam);
    lpDdeData = static_cast<DDEDATA *>(GlobalLock(hDdeData));
    aItem = HIWORD(lParam);
    if (!Data_Block_Usable()) {
        // No room even for the flags word and format: nothing to show.
        if (lpDdeData)
            GlobalUnlock(hDdeData);
        lpDdeData = nullptr;
        GlobalDeleteAtom(aItem);
        return;
    }
    if (!fDoingQuery) {
        Copy_Data_To_Buffer();
        InvalidateRect(hWnd, nullptr, TRUE);
    }
    Show_Results();
}

// The answer goes out before the box, which may stay open a long time.
void Dde_Terminate(HWND hWnd, WPARAM wParam) {
    Answer_Terminate(hWnd, wParam);
    wType = 33;
    Show_Results();
}
