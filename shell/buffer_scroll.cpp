// buffer_scroll.cpp: scrolling the buffer view by its scroll bars and keys.
//
// Vertical scrolling moves by dump lines, horizontal by character columns.
// The header rows stay in place while the dump scrolls under them; sideways
// the whole view moves.
#include "shell/main_window.h"
#include "state/request_state.h"
#include "shell/view_geometry.h"

#include <algorithm>

namespace {

// ScrollWindow takes 16-bit distances; a move of more than the window's
// height or width uncovers all of it, however far it goes.
int16_t Scroll_Distance(int pixels) {
    return (int16_t)std::clamp(pixels, -32767, 32767);
}

// Moves pos by inc within 0 ... max; returns the increment applied.
int Clamp_Increment(int inc, int pos, int max) {
    return std::max(-pos, std::min(inc, max - pos));
}

} // namespace

void View_VScroll(HWND hWnd, WPARAM code, LPARAM lParam) {
    int page = Rows_In(cyClient);
    int inc = 0;
    switch (code) {
    case SB_LINEUP: inc = -1; break;
    case SB_LINEDOWN: inc = 1; break;
    case SB_PAGEUP: inc = std::min(-1, -page); break;
    case SB_PAGEDOWN: inc = std::max(1, page); break;
    case SB_THUMBPOSITION: inc = LOWORD(lParam) - nVscrollPos; break;
    case SB_TOP: inc = -nVscrollPos; break;
    case SB_BOTTOM: inc = nVscrollMax - nVscrollPos; break;
    default: inc = 0; break;
    }
    inc = Clamp_Increment(inc, nVscrollPos, nVscrollMax);
    if (inc == 0) {
        return;
    }
    nVscrollPos = (int16_t)(nVscrollPos + inc);

    // Only the dump moves; the band it uncovers is repainted with the lines
    // that now stand there.
    RECT dump{0, (int16_t)Row_Y(kDumpFirstRow), cxClient, cyClient};
    if (dump.top < dump.bottom) {
        ScrollWindow(hWnd, 0, Scroll_Distance(-cyChar * inc), &dump, &dump);
    }
    SetScrollPos(hWnd, SB_VERT, nVscrollPos, TRUE);
    UpdateWindow(hWnd);
}

void View_HScroll(HWND hWnd, WPARAM code, LPARAM lParam) {
    int inc = 0;
    switch (code) {
    case SB_LINEUP: inc = -1; break;
    case SB_LINEDOWN: inc = 1; break;
    case SB_PAGEUP: inc = -8; break;
    case SB_PAGEDOWN: inc = 8; break;
    case SB_THUMBPOSITION: inc = LOWORD(lParam) - nHscrollPos; break;
    default: inc = 0; break;
    }
    inc = Clamp_Increment(inc, nHscrollPos, nHscrollMax);
    if (inc == 0) {
        return;
    }
    nHscrollPos = (int16_t)(nHscrollPos + inc);
    ScrollWindow(hWnd, Scroll_Distance(-cxChar * inc), 0, nullptr, nullptr);
    SetScrollPos(hWnd, SB_HORZ, nHscrollPos, TRUE);
    UpdateWindow(hWnd);
}

void View_KeyDown(HWND hWnd, WPARAM vk) {
    struct KeyScroll {
        WPARAM vk;
        UINT message;
        WPARAM code;
    };
    static constexpr KeyScroll kKeys[] = {
        {VK_PRIOR, WM_VSCROLL, SB_PAGEUP}, {VK_NEXT, WM_VSCROLL, SB_PAGEDOWN},
        {VK_END, WM_VSCROLL, SB_BOTTOM},   {VK_HOME, WM_VSCROLL, SB_TOP},
        {VK_UP, WM_VSCROLL, SB_LINEUP},    {VK_DOWN, WM_VSCROLL, SB_LINEDOWN},
        {VK_LEFT, WM_HSCROLL, SB_PAGEUP},  {VK_RIGHT, WM_HSCROLL, SB_PAGEDOWN},
    };
    for (const KeyScroll &k : kKeys) {
        if (k.vk == vk) {
            SendMessage(hWnd, k.message, k.code, 0L);
            return;
        }
    }
}
