// vscroll_range.cpp: the view's line count and vertical scroll range for
// the current buffer's size.
#include "buffers/buffers.h"

#include "state/request_state.h"

#include <algorithm>

void set_vscroll_range_of(HWND hWnd) {
    NUMLINES = buf_size / 16;
    // Five rows more than the dump: the header rows and a margin.
    int visibleRows = cyChar > 0 ? cyClient / cyChar : 0;
    nVscrollMax = static_cast<int16_t>(std::max(0, NUMLINES + 5 - visibleRows));
    nVscrollPos = std::min(nVscrollPos, nVscrollMax);
    SetScrollRange(hWnd, SB_VERT, 0, nVscrollMax, FALSE);
    SetScrollPos(hWnd, SB_VERT, nVscrollPos, TRUE);
}

void set_vscroll_range() {
    set_vscroll_range_of(hWnd1);
}
