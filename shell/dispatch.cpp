// dispatch.cpp: the menu commands of the main window.
//
// A data queue command sets the command code in wType before its dialog
// opens (the dialog procedures choose their title and fields by it), runs the
// request if the dialog was confirmed, records a data queue request when a
// recording is on (and the buffer steps and batch runs, whose requests the
// batch code records), and shows its result; a DDE command sends its message,
// and its result comes with the server's answer. Whatever the
// command did, the whole window is repainted afterwards.
#include "batch/batch.h"
#include "batch/record.h"
#include "buffers/buffers.h"
#include "requests/requests.h"
#include "shell/main_window.h"
#include "resources/ids.h"
#include "state/command_table.h"
#include "state/request_state.h"

namespace {

// Opens a dialog of the program's templates, owned by the main window.
int16_t Open_Dialog(HWND hWnd, LPCSTR name, DLGPROC proc) {
    return DialogBox(hInst, name, hWnd, proc);
}

// Runs a request while the user waits: the window is repainted first, so
// the closed dialog's image does not stay on it, and the wait cursor shows
// for as long as the library works (a receive may wait for an entry).
int16_t Run_Waiting(HWND hWnd, int16_t code) {
    UpdateWindow(hWnd);
    HCURSOR previous = SetCursor(LoadCursor(0, IDC_WAIT));
    int16_t rc = Run_Command(code);
    SetCursor(previous);
    return rc;
}

// A data queue request: its dialog, the call, its result box. Setting the
// conversion mode records the mode for the view only when the host took it.
// The functional level has no dialog: it runs at once, there is nothing to ask.
void Run_Request(HWND hWnd, const Command &c) {
    wType = c.code;
    if (c.dialog && !Open_Dialog(hWnd, c.dialog, lpfnParmDlgProc)) {
        return;
    }
    DQ_RC = Run_Waiting(hWnd, (int16_t)wType);
    Record_Request((int16_t)wType, DQ_RC);
    if (c.code == CMD_SET_MODE && DQ_RC == 0) {
        current_mode = Mode;
    }
    Show_Results();
}

// A DDE command: its dialog, then its message; DQ_RC keeps the result, 0.
// Its results come later, with the server's answers; Terminate has no
// dialog and runs at once.
void Run_Dde_Command(HWND hWnd, const Command &c) {
    wType = c.code;
    if (c.dialog && !Open_Dialog(hWnd, c.dialog, lpfnParmDlgProc)) {
        return;
    }
    DQ_RC = Run_Command((int16_t)c.code);
}

// After a resize that failed: the buffer is as it was, but the receive
// requests that would have completed into it are gone.
void Report_Cancelled_Requests(int16_t count) {
    char text[100] = "The buffer keeps its size. Its pending receive request was cancelled.";
    if (count > 1) {
        wsprintf(text, "The buffer keeps its size. Its %i pending receive requests were cancelled.",
                 count);
    }
    MessageBox(hWnd1, text, "Adjust Buffer Size", MB_OK);
}

// The resize may move the current buffer's block, and a pending receive
// request would complete into the old one: the library ends those requests
// first, and the block moves only once it holds none.
void Adjust_Buffer() {
    if (!buf_size_ok()) {
        return;
    }
    int16_t cancelled = Cancel_Buffer_Requests();
    if (cancelled < 0) {
        MessageBox(hWnd1,
                   "The buffer keeps its size: its pending receive requests could not be "
                   "cancelled.",
                   "Adjust Buffer Size", MB_ICONERROR);
        keep_buf_size();
        Record_Buffer_Resize(cancelled);
        return;
    }
    const BOOL resized = adjust_buf();
    Record_Buffer_Resize(cancelled);
    if (!resized && cancelled > 0) {
        Report_Cancelled_Requests(cancelled);
    }
}

void Run_Buffer_Command(HWND hWnd, WPARAM id) {
    switch (id) {
    case IDM_ADJUST_BUFFER:
        wType = CMD_ADJUST_BUFFER;
        if (Open_Dialog(hWnd, Find_Command(CMD_ADJUST_BUFFER)->dialog, lpfnParmDlgProc)) {
            Adjust_Buffer();
        }
        break;
    case IDM_FLUSH_BUFFER: flush_buf(); break;
    case IDM_HIDE_BUFFER: VIEW_BUF = 0; break;
    case IDM_VIEW_BUFFER: VIEW_BUF = 1; break;
    case IDM_SWITCH_BUFFERS:
        switch_buf();
        Record_Buffer_Switch();
        VIEW_BUF = 1;
        break;
    default: break;
    }
}

void Run_Batch_Command(HWND hWnd, WPARAM id) {
    if (id == IDM_GET_VARIATION) {
        wType = CMD_GET_VARIATION;
        if (Open_Dialog(hWnd, Find_Command(CMD_GET_VARIATION)->dialog, lpfnFileDlgProc)) {
            Get_Var();
        }
    } else if (id == IDM_EXECUTE_BATCH) {
        wType = CMD_EXECUTE_BATCH;
        if (Open_Dialog(hWnd, Find_Command(CMD_EXECUTE_BATCH)->dialog, lpfnFileDlgProc)) {
            Record_Batch_Run(Open_Name);
            Execute_Batch();
        }
    }
}

} // namespace

void Do_Command(HWND hWnd, WPARAM id) {
    const Command *c = Find_Menu_Command(id);
    if (c && Is_Request(c->code)) {
        Run_Request(hWnd, *c);
    } else if (c && Is_Dde_Command(c->code)) {
        Run_Dde_Command(hWnd, *c);
    } else {
        switch (id) {
        case IDM_ADJUST_BUFFER:
        case IDM_FLUSH_BUFFER:
        case IDM_HIDE_BUFFER:
        case IDM_VIEW_BUFFER:
        case IDM_SWITCH_BUFFERS: Run_Buffer_Command(hWnd, id); break;
        case IDM_GET_VARIATION:
        case IDM_EXECUTE_BATCH: Run_Batch_Command(hWnd, id); break;
        default: break;
        }
    }
    InvalidateRect(hWnd, nullptr, TRUE);
}
