// main_window.cpp: the main window's procedure and its creation.
#include "shell/main_window.h"
#include "buffers/buffers.h"
#include "dde/dde.h"
#include "requests/requests.h"
#include "state/request_state.h"

// Sets up what the main window needs and routes its messages to the view, the menu commands and
// the DDE answers. WM_CREATE comes before the first WM_SIZE and WM_PAINT, so the cell size and the
// buffers are in place when the view uses them. Messages without a branch go to DefWindowProc.
void Main_Create(HWND hWnd) {
    lpfnParmDlgProc = MakeProcInstance(ParmDlgProc, hInst);
    lpfnFileDlgProc = MakeProcInstance(FileDlgProc, hInst);

    // The cell grid of the view follows the window's default font.
    TEXTMETRIC tm{};
    HDC hdc = GetDC(hWnd);
    GetTextMetrics(hdc, &tm);
    ReleaseDC(hWnd, hdc);
    cxChar = tm.tmAveCharWidth;
    cyChar = (int16_t)(tm.tmHeight + tm.tmExternalLeading);
    // The view is 80 columns wide: with 8-pixel characters that is 640 pixels, from which
    // View_Size derives the horizontal scroll range.
    nMaxWidth = (int16_t)(80 * cxChar);

    alloc_bufs();
    Forget_Conversation();
    Forget_Answers();
}

LRESULT WndProc(HWND hWnd, UINT wMsgID, WPARAM wParam, LPARAM lParam) {
    switch (wMsgID) {
    case WM_CREATE: Main_Create(hWnd); return 0;
    case WM_DESTROY: PostQuitMessage(0); return 0;
    case WM_COMMAND: Do_Command(hWnd, wParam); return 0;

    case WM_SIZE: View_Size(hWnd, lParam); return 0;
    case WM_PAINT: View_Paint(hWnd); return 0;
    case WM_VSCROLL: View_VScroll(hWnd, wParam, lParam); return 0;
    case WM_HSCROLL: View_HScroll(hWnd, wParam, lParam); return 0;
    case WM_KEYDOWN: View_KeyDown(hWnd, wParam); return 0;

    case WM_DDE_ACK:
    case WM_DDE_DATA:
    case WM_DDE_TERMINATE: Dde_Answer(hWnd, wMsgID, wParam, lParam, Show_Dde_Answer); return 0;

    default: break;
    }
    return DefWindowProc(hWnd, wMsgID, wParam, lParam);
}
