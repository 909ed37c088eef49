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
#include "state/request_state.h"

namespace {

// The dialog template and command code of each data queue menu item.
struct RequestCommand {
    WPARAM id;
    WORD code;
    LPCSTR dialog;
};

constexpr RequestCommand kRequestCommands[] = {
    {IDM_CREATE, 1, "DLG_CREATE"},
    {IDM_CREATE_KEYED, 2, "DLG_CREATE"},
    {IDM_CLEAR, 3, "DLG_DQSYS"},
    {IDM_DELETE, 4, "DLG_DQSYS"},
    {IDM_SEND, 5, "DLG_SEND"},
    {IDM_SEND_KEYED, 6, "DLG_SEND"},
    {IDM_PUT, 7, "DLG_SEND"},
    {IDM_PUT_KEYED, 8, "DLG_SEND"},
    {IDM_RECEIVE, 9, "DLG_RECEIVE"},
    {IDM_RECEIVE_KEYED, 10, "DLG_RECKEY"},
    {IDM_RECEIVE_REQUEST, 11, "DLG_RECEIVE"},
    {IDM_RECEIVE_REQUEST_KEYED, 12, "DLG_RECKEY"},
    {IDM_RECEIVE_PREVIOUS, 13, "DLG_DQSYS"},
    {IDM_RECEIVE_PREVIOUS_KEYED, 14, "DLG_DQPREV"},
    {IDM_QUERY, 15, "DLG_DQSYS"},
    {IDM_SET_MODE, 16, "DLG_MODE"},
    {IDM_GET_MESSAGE, 17, "DLG_DQSYS"},
    {IDM_STOP, 18, "DLG_DQSYS"},
    {IDM_CANCEL_REQUEST, 23, "DLG_DQSYS"},
    {IDM_CANCEL_REQUEST_KEYED, 24, "DLG_DQPREV"},
};

// The DDE items: the same, but their results come later, with the
// server's answers. Terminate has no dialog and runs at once.
constexpr RequestCommand kDdeCommands[] = {
    {IDM_DDE_INIT, 26, "DLG_INIT"},         {IDM_DDE_EXECUTE, 29, "DLG_EXE"},
    {IDM_DDE_POKE, 32, "DLG_POKE"},         {IDM_DDE_REQUEST, 31, "DLG_REQ"},
    {IDM_DDE_ADVISE, 27, "DLG_ADVISE"},     {IDM_DDE_ACKNOWLEDGE, 30, "DLG_ACK"},
    {IDM_DDE_UNADVISE, 28, "DLG_UNADVISE"}, {IDM_DDE_TERMINATE, 33, nullptr},
};

template <size_t N>
const RequestCommand *Find_Command(const RequestCommand (&table)[N], WPARAM id) {
    for (const RequestCommand &c : table) {
        if (c.id == id) {
            return &c;
        }
    }
    return nullptr;
}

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
void Run_Request(HWND hWnd, const RequestCommand &c) {
    wType = c.code;
    if (!Open_Dialog(hWnd, c.dialog, lpfnParmDlgProc)) {
        return;
    }
    DQ_RC = Run_Waiting(hWnd, (int16_t)wType);
    Record_Request((int16_t)wType, DQ_RC);
    if (c.code == 16 && DQ_RC == 0) {
        current_mode = Mode;
    }
    Show_Results();
}

// A DDE command: its dialog, then its message; DQ_RC keeps the result, 0.
void Run_Dde_Command(HWND hWnd, const RequestCommand &c) {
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
        wType = 19;
        if (Open_Dialog(hWnd, "DLG_ADJUST", lpfnParmDlgProc)) {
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
        wType = 21;
        if (Open_Dialog(hWnd, "GET", lpfnFileDlgProc)) {
            Get_Var();
        }
    } else if (id == IDM_EXECUTE_BATCH) {
        wType = 20;
        if (Open_Dialog(hWnd, "EXECUTE", lpfnFileDlgProc)) {
            Record_Batch_Run(Open_Name);
            Execute_Batch();
        }
    }
}

} // namespace

void Do_Command(HWND hWnd, WPARAM id) {
    if (const RequestCommand *c = Find_Command(kRequestCommands, id)) {
        Run_Request(hWnd, *c);
    } else if (const RequestCommand *d = Find_Command(kDdeCommands, id)) {
        Run_Dde_Command(hWnd, *d);
    } else {
        switch (id) {
        case IDM_FUNCTIONAL_LEVEL:
            // Runs at once: there is nothing to ask.
            wType = 22;
            DQ_RC = Run_Waiting(hWnd, (int16_t)wType);
            Record_Request((int16_t)wType, DQ_RC);
            Show_Results();
            break;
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
