// buffer_view.cpp: the main window's hex and ASCII dump of the current buffer.
//
// Three header rows (buffer size and conversion mode, current buffer, column
// ruler) stand above the dump; each dump line shows 16 bytes as its line
// number, the bytes in hex (in pairs) and the bytes as characters. Every
// item is formatted into OutputString and drawn by its own TextOut.
#include "buffers/buffers.h"
#include "shell/main_window.h"
#include "state/request_state.h"
#include "shell/view_geometry.h"

#include <algorithm>

namespace {

constexpr LPCSTR kRuler = "       0 1   2 3   4 5   6 7   8 9   A B   C D   E F        ASCII     ";

// Columns of the 16 hex fields: two bytes per pair, two blanks between pairs.
constexpr int kHexColumn[16] = {7, 9, 13, 15, 19, 21, 25, 27, 31, 33, 37, 39, 43, 45, 49, 51};
constexpr int kLineNumberColumn = 1;
constexpr int kCharColumn = 59;
constexpr int kModeColumn = 51;
constexpr int kHeaderColumn = 1;

// Draws OutputString at a cell; an empty text draws nothing.
void Out_Item(HDC hdc, int column, int row) {
    int16_t len = lstrlen(OutputString);
    if (len > 0) {
        TextOut(hdc, (int16_t)Column_X(column), (int16_t)Row_Y(row), OutputString, len);
    }
}

void Draw_Header_Row(HDC hdc, int row) {
    switch (row) {
    case 1:
        wsprintf(OutputString, "Buffer Size : %u ", buf_size);
        Out_Item(hdc, kHeaderColumn, row);
        wsprintf(OutputString, "%s",
                 current_mode ? "Conversion Mode : ON" : "Conversion Mode : OFF");
        Out_Item(hdc, kModeColumn, row);
        break;
    case 2:
        wsprintf(OutputString, "Current Buffer: %u ", wCurrentBuf);
        Out_Item(hdc, kHeaderColumn, row);
        break;
    case 3:
        wsprintf(OutputString, "%s", kRuler);
        Out_Item(hdc, kHeaderColumn, row);
        break;
    default: break;
    }
}

void Draw_Dump_Line(HDC hdc, int line, int row) {
    wsprintf(OutputString, "%5X", line);
    Out_Item(hdc, kLineNumberColumn, row);

    const BYTE *bytes = reinterpret_cast<const BYTE *>(Buf) + 16 * line;
    for (int k = 0; k < 16; ++k) {
        wsprintf(OutputString, "%2X", bytes[k]);
        Out_Item(hdc, kHexColumn[k], row);
    }
    for (int k = 0; k < 16; ++k) {
        // A zero byte formats as an empty text and so draws nothing.
        wsprintf(OutputString, "%1c", bytes[k]);
        Out_Item(hdc, kCharColumn + k, row);
    }
}

// Draws every layout row that meets the rows [top, bottom) in pixels.
void Draw_Rows(HDC hdc, int top, int bottom) {
    if (cyChar <= 0 || bottom <= top) {
        return;
    }
    int firstRow = std::max(0, top / cyChar);
    int lastRow = (bottom - 1) / cyChar;
    int lines = Dump_Lines();

    for (int row = firstRow; row <= lastRow; ++row) {
        if (row < kDumpFirstRow) {
            Draw_Header_Row(hdc, row);
            continue;
        }
        int line = nVscrollPos + row - kDumpFirstRow;
        if (line >= lines) {
            break;
        }
        Draw_Dump_Line(hdc, line, row);
    }
}

} // namespace

void View_Size(HWND hWnd, LPARAM lParam) {
    cxClient = (int16_t)LOWORD(lParam);
    cyClient = (int16_t)HIWORD(lParam);

    set_vscroll_range_of(hWnd);

    nHscrollMax = (int16_t)(cxChar > 0 ? std::max(0, 2 + Columns_In(nMaxWidth - cxClient)) : 0);
    nHscrollPos = std::min(nHscrollPos, nHscrollMax);
    SetScrollRange(hWnd, SB_HORZ, 0, nHscrollMax, FALSE);
    SetScrollPos(hWnd, SB_HORZ, nHscrollPos, TRUE);
}

void View_Paint(HWND hWnd) {
    HCURSOR hOldCursor = SetCursor(LoadCursor(0, IDC_WAIT));
    ShowCursor(TRUE);

    PAINTSTRUCT ps{};
    HDC hdc = BeginPaint(hWnd, &ps);
    SelectObject(hdc, GetStockObject(ANSI_FIXED_FONT));

    // A paint draws only the rows of its update area: after a line scroll
    // that is the uncovered band, so the cost does not grow with the buffer.
    if (VIEW_BUF) {
        Draw_Rows(hdc, ps.rcPaint.top, ps.rcPaint.bottom);
    }

    ShowCursor(FALSE);
    SetCursor(hOldCursor);
    EndPaint(hWnd, &ps);
}
