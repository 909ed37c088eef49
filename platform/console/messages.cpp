// messages.cpp: the message calls without a window system.
//
// There is no queue: GetMessage answers at once with WM_QUIT, so a message
// loop ends instead of waiting for ever; sends and posts reach nobody.
#include "platform/win16.h"

namespace {

void QuitMessage(MSG *lpMsg) {
    if (lpMsg != nullptr) {
        *lpMsg = MSG{};
        lpMsg->message = WM_QUIT;
    }
}

} // namespace

BOOL GetMessage(MSG *lpMsg, HWND hWnd, UINT uMsgFilterMin, UINT uMsgFilterMax) {
    QuitMessage(lpMsg);
    return FALSE;
}

BOOL PeekMessage(MSG *lpMsg, HWND hWnd, UINT uMsgFilterMin, UINT uMsgFilterMax, UINT fuRemove) {
    return FALSE;
}

BOOL TranslateMessage(const MSG *lpMsg) {
    return FALSE;
}
LONG DispatchMessage(const MSG *lpMsg) {
    return 0;
}
BOOL PostMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
    return FALSE;
}
LRESULT SendMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
    return 0;
}
void PostQuitMessage(int16_t nExitCode) {}
LRESULT DefWindowProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
    return 0;
}

// A window procedure is a plain function: calling it needs no window system.
LRESULT CallWindowProc(WNDPROC wndprc, HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
    return wndprc != nullptr ? wndprc(hWnd, uMsg, wParam, lParam) : 0;
}
