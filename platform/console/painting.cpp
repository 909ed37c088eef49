// painting.cpp: painting, fonts, scroll bars and cursors without a display.
//
// Nothing is drawn. Text metrics still describe a plausible fixed-pitch
// font, so code that lays out text by them never divides by zero.
#include "platform/win16.h"

#include <atomic>

namespace {

std::atomic<int> cursorCount{0};

} // namespace

void InvalidateRect(HWND hWnd, const RECT *lprc, BOOL fErase) {}
void ValidateRect(HWND hWnd, const RECT *lprc) {}

HDC BeginPaint(HWND hWnd, PAINTSTRUCT *lpps) {
    if (lpps != nullptr) {
        *lpps = PAINTSTRUCT{};
    }
    return 0;
}

void EndPaint(HWND hWnd, const PAINTSTRUCT *lpps) {}

void ScrollWindow(HWND hWnd, int16_t dx, int16_t dy, const RECT *lprcScroll, const RECT *lprcClip) {
}

HDC GetDC(HWND hWnd) {
    return 0;
}
int16_t ReleaseDC(HWND hWnd, HDC hdc) {
    return 0;
}

HGDIOBJ GetStockObject(int16_t fnObject) {
    return 0;
}
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ hgdiobj) {
    return 0;
}

BOOL GetTextMetrics(HDC hdc, TEXTMETRIC *lptm) {
    if (lptm == nullptr) {
        return FALSE;
    }
    // An 8 x 16 character cell.
    *lptm = TEXTMETRIC{};
    lptm->tmHeight = 16;
    lptm->tmAscent = 13;
    lptm->tmDescent = 3;
    lptm->tmAveCharWidth = 8;
    lptm->tmMaxCharWidth = 8;
    lptm->tmWeight = 400;
    lptm->tmFirstChar = 0x20;
    lptm->tmLastChar = 0xFF;
    lptm->tmDefaultChar = '?';
    lptm->tmBreakChar = ' ';
    lptm->tmPitchAndFamily = 0x30; // FF_MODERN, fixed pitch
    lptm->tmDigitizedAspectX = 96;
    lptm->tmDigitizedAspectY = 96;
    return TRUE;
}

BOOL TextOut(HDC hdc, int16_t nXStart, int16_t nYStart, LPCSTR lpszString, int16_t cbString) {
    return FALSE;
}

int16_t SetScrollPos(HWND hWnd, int16_t fnBar, int16_t nPos, BOOL fRedraw) {
    return 0;
}
int16_t GetScrollPos(HWND hWnd, int16_t fnBar) {
    return 0;
}
void SetScrollRange(HWND hWnd, int16_t fnBar, int16_t nMin, int16_t nMax, BOOL fRedraw) {}

void GetScrollRange(HWND hWnd, int16_t fnBar, int16_t *lpnMinPos, int16_t *lpnMaxPos) {
    if (lpnMinPos != nullptr) {
        *lpnMinPos = 0;
    }
    if (lpnMaxPos != nullptr) {
        *lpnMaxPos = 0;
    }
}

HCURSOR LoadCursor(HINSTANCE hInstance, LPCSTR lpszCursor) {
    return 0;
}
HICON LoadIcon(HINSTANCE hInstance, LPCSTR lpszIcon) {
    return 0;
}
HCURSOR SetCursor(HCURSOR hcur) {
    return 0;
}

// The display count is kept, as callers balance their calls by it.
int16_t ShowCursor(BOOL fShow) {
    const int n = fShow ? ++cursorCount : --cursorCount;
    return static_cast<int16_t>(n);
}
