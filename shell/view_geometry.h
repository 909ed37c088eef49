// view_geometry.h: the character cell grid of the buffer view.
//
// The view is a grid of cells cxChar x cyChar pixels. Column j of the layout
// stands at x = cxChar * (j - nHscrollPos); row r at y = cyChar * r.
#pragma once

#include "state/request_state.h"

// Header rows above the dump: an empty row, the size and mode, the current
// buffer, the column ruler. Dump line nVscrollPos + k stands at row 4 + k.
inline constexpr int kDumpFirstRow = 4;

// Whole rows of `pixels`; 0 while the metrics are unknown.
inline int Rows_In(int pixels) {
    return cyChar > 0 ? pixels / cyChar : 0;
}

// Whole columns of `pixels` (truncating towards zero, so a negative width
// gives a negative count); 0 while the metrics are unknown.
inline int Columns_In(int pixels) {
    return cxChar > 0 ? pixels / cxChar : 0;
}

inline int Column_X(int column) {
    return cxChar * (column - nHscrollPos);
}

inline int Row_Y(int row) {
    return cyChar * row;
}

// The number of dump lines the current buffer can show: never more than its
// bytes hold.
inline int Dump_Lines() {
    if (Buf == nullptr) {
        return 0;
    }
    int lines = NUMLINES;
    return lines < buf_size / 16 ? lines : buf_size / 16;
}
