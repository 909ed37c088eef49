// request_state.h: the program's shared state.
//
// Every request parameter, every result and the working data of the window,
// the dialogs, the batch runs and the DDE conversation live here, in globals
// of fixed size, each written once in request_state.def. Text fields are Windows-1252 bytes holding
// NUL-terminated text of at most their capacity less one characters, except
// where a comment says otherwise.
#pragma once

#include "platform/dde.h"
#include "platform/win16.h"

#include <ctime>

// ---------------------------------------------------------------------------
// Capacities of the text fields (bytes, terminator included)
// ---------------------------------------------------------------------------
enum : size_t {
    DQ_NAME_SIZE = 41,
    SYS_NAME_SIZE = 21,
    KEY_NAME_SIZE = 300,
    SEARCH_ORDER_SIZE = 3,
    DESCRIPTION_SIZE = 100,
    MSGD_SIZE = 152,
    SENDER_INFO_SIZE = 36,
    REC_KEY_SIZE = 300,
    FILE_NAME_SIZE = 128,
    VARIATION_SIZE = 16,
    DEF_SPEC_SIZE = 13,
    STR_SIZE = 255,
    COMMENT_SIZE = 72,
    OUTDATA_SIZE = 1000,
    TMPDATA_SIZE = 300,
    OUTPUTDATA_SIZE = 200,
    FILEDATA_SIZE = 4000,
    WDATA_SIZE = 80,
    DDE_NAME_SIZE = 61,
    NET_NAME_SIZE = 301,
    CMD_STR_SIZE = 1024,
    SZDATA_SIZE = 32000,
    OUTPUT_STRING_SIZE = 4000,
    LONG_DATA_SIZE = 21,
    NUM_BUFFERS = 5,
    INITIAL_BUF_SIZE = 512,
};

// Dialog procedures of the program
BOOL ParmDlgProc(HWND hWndDlg, UINT wMsgID, WPARAM wParam, LPARAM lParam);
BOOL FileDlgProc(HWND hWndDlg, UINT wMsgID, WPARAM wParam, LPARAM lParam);
LRESULT WndProc(HWND hWnd, UINT wMsgID, WPARAM wParam, LPARAM lParam);

// ---------------------------------------------------------------------------
// The globals, with their comments, in request_state.def
// ---------------------------------------------------------------------------
#define STATE_VALUE(type, name, initial) extern type name;
#define STATE_TEXT(name, capacity) extern char name[capacity];
#define STATE_TEXT_INIT(name, capacity, initial) extern char name[capacity];
#include "state/request_state.def"
#undef STATE_VALUE
#undef STATE_TEXT
#undef STATE_TEXT_INIT

// Puts every field back to its initial value (a fresh program's state).
// The buffer blocks are not freed: the caller owns their lifetime.
void ResetRequestState();
