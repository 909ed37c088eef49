// ids.h: the ids of the menu items and the dialogs' buttons, named once for
// the templates of resources/, the code that answers them and the tests.
#pragma once

#include <cstdint>

// The menu DQMENU: the command id of each item (WM_COMMAND wParam).

enum : unsigned {
    // High Level APIs
    IDM_CREATE = 300,
    IDM_CREATE_KEYED = 301,
    IDM_CLEAR = 302,
    IDM_DELETE = 303,
    IDM_SEND = 304,
    IDM_SEND_KEYED = 305,
    IDM_PUT = 306,
    IDM_PUT_KEYED = 307,
    IDM_RECEIVE = 308,
    IDM_RECEIVE_KEYED = 309,
    IDM_RECEIVE_REQUEST = 310,
    IDM_RECEIVE_REQUEST_KEYED = 311,
    IDM_RECEIVE_PREVIOUS = 312,
    IDM_QUERY = 313,
    IDM_SET_MODE = 314,
    IDM_GET_MESSAGE = 315,
    IDM_STOP = 316,
    IDM_RECEIVE_PREVIOUS_KEYED = 325,
    IDM_FUNCTIONAL_LEVEL = 326,
    IDM_CANCEL_REQUEST = 336,
    IDM_CANCEL_REQUEST_KEYED = 337,
    // Buffer
    IDM_ADJUST_BUFFER = 317,
    IDM_VIEW_BUFFER = 318,
    IDM_FLUSH_BUFFER = 319,
    IDM_HIDE_BUFFER = 322,
    IDM_SWITCH_BUFFERS = 327,
    // Batch
    IDM_GET_VARIATION = 320,
    IDM_EXECUTE_BATCH = 321,
    // DDE
    IDM_DDE_ADVISE = 328,
    IDM_DDE_UNADVISE = 329,
    IDM_DDE_INIT = 330,
    IDM_DDE_EXECUTE = 331,
    IDM_DDE_REQUEST = 332,
    IDM_DDE_ACKNOWLEDGE = 333,
    IDM_DDE_POKE = 334,
    IDM_DDE_TERMINATE = 335,
};

// The buttons every dialog of the program has: OK, the default push button,
// which ends a dialog with 1, and Cancel, which ends it with 0.
enum : int16_t {
    IDC_OK = 120,
    IDC_CANCEL = 121,
};
