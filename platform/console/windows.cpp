// windows.cpp: window classes, windows and menus without a window system.
//
// Nothing can be created, so every handle an app holds is 0 and every query
// answers as for a window that does not exist; output texts are emptied so
// callers never read stale bytes.
#include "platform/win16.h"

ATOM RegisterClass(const WNDCLASS *lpWndClass) {
    return 0;
}

BOOL GetClassInfo(HINSTANCE hInstance, LPCSTR lpszClassName, WNDCLASS *lpWndClass) {
    return FALSE;
}

HWND CreateWindow(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, int16_t x, int16_t y,
                  int16_t nWidth, int16_t nHeight, HWND hWndParent, HMENU hMenu,
                  HINSTANCE hInstance, LPVOID lpParam) {
    return 0;
}

BOOL DestroyWindow(HWND hWnd) {
    return FALSE;
}
BOOL ShowWindow(HWND hWnd, int16_t nCmdShow) {
    return FALSE;
}
void UpdateWindow(HWND hWnd) {}
BOOL IsWindow(HWND hWnd) {
    return FALSE;
}
BOOL IsWindowVisible(HWND hWnd) {
    return FALSE;
}
BOOL IsWindowEnabled(HWND hWnd) {
    return FALSE;
}
BOOL EnableWindow(HWND hWnd, BOOL bEnable) {
    return FALSE;
}
void SetWindowText(HWND hWnd, LPCSTR lpsz) {}

int16_t GetWindowText(HWND hWnd, LPSTR lpsz, int16_t cchMax) {
    if (lpsz != nullptr && cchMax > 0) {
        lpsz[0] = '\0';
    }
    return 0;
}

int16_t GetWindowTextLength(HWND hWnd) {
    return 0;
}
HWND SetFocus(HWND hWnd) {
    return 0;
}
HWND GetFocus(void) {
    return 0;
}
HWND GetParent(HWND hWnd) {
    return 0;
}

void GetClientRect(HWND hWnd, RECT *lpRect) {
    if (lpRect != nullptr) {
        *lpRect = RECT{};
    }
}

void GetWindowRect(HWND hWnd, RECT *lpRect) {
    if (lpRect != nullptr) {
        *lpRect = RECT{};
    }
}

BOOL MoveWindow(HWND hWnd, int16_t x, int16_t y, int16_t cx, int16_t cy, BOOL fRepaint) {
    return FALSE;
}

HMENU GetMenu(HWND hWnd) {
    return 0;
}
HMENU LoadMenu(HINSTANCE hInstance, LPCSTR lpszMenuName) {
    return 0;
}
