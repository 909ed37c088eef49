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

// The controls of the dialog templates, per template. Ids repeat between
// templates (a dialog knows only its own), never within one.

// DLG_CREATE: create a data queue (codes 1, 2)
enum : int16_t {
    IDC_CREATE_QUEUE_LABEL = 200,
    IDC_CREATE_QUEUE = 100,
    IDC_CREATE_SYSTEM_LABEL = 201,
    IDC_CREATE_SYSTEM = 101,
    IDC_CREATE_MAX_LENGTH_LABEL = 202,
    IDC_CREATE_MAX_LENGTH = 102,
    IDC_CREATE_SEQUENCE_LABEL = 203,
    IDC_CREATE_SEQUENCE = 103,
    IDC_CREATE_FORCE_LABEL = 204,
    IDC_CREATE_FORCE = 104,
    IDC_CREATE_AUTHORITY_LABEL = 206,
    IDC_CREATE_AUTHORITY = 106,
    IDC_CREATE_SEND_ID_LABEL = 205,
    IDC_CREATE_SEND_ID = 105,
    IDC_CREATE_DESCRIPTION_LABEL = 207,
    IDC_CREATE_DESCRIPTION = 107,
    IDC_CREATE_KEY_LENGTH_LABEL = 208,
    IDC_CREATE_KEY_LENGTH = 108,
    IDC_CREATE_NULL_WINDOW = 109,
};

// DLG_DQSYS: a queue and a system (codes 3, 4, 13, 15, 17, 18, 23)
enum : int16_t {
    IDC_DQSYS_QUEUE_LABEL = 209,
    IDC_DQSYS_QUEUE = 110,
    IDC_DQSYS_SYSTEM_LABEL = 210,
    IDC_DQSYS_SYSTEM = 111,
    IDC_DQSYS_NULL_WINDOW = 112,
};

// DLG_DQPREV: a queue, a system and a key (codes 14, 24)
enum : int16_t {
    IDC_DQPREV_QUEUE_LABEL = 229,
    IDC_DQPREV_QUEUE = 116,
    IDC_DQPREV_SYSTEM_LABEL = 230,
    IDC_DQPREV_SYSTEM = 117,
    IDC_DQPREV_KEY_LABEL = 240,
    IDC_DQPREV_KEY = 119,
    IDC_DQPREV_NULL_WINDOW = 118,
};

// DLG_MODE: set conversion mode (code 16)
enum : int16_t {
    IDC_MODE_SYSTEM_LABEL = 228,
    IDC_MODE_SYSTEM = 115,
    IDC_MODE_MODE_LABEL = 211,
    IDC_MODE_MODE = 113,
    IDC_MODE_NULL_WINDOW = 114,
};

// DLG_RECEIVE: receive, receive request (codes 9, 11)
enum : int16_t {
    IDC_RECEIVE_QUEUE_LABEL = 217,
    IDC_RECEIVE_QUEUE = 134,
    IDC_RECEIVE_SYSTEM_LABEL = 218,
    IDC_RECEIVE_SYSTEM = 135,
    IDC_RECEIVE_WAIT_LABEL = 219,
    IDC_RECEIVE_WAIT = 136,
    IDC_RECEIVE_SEND_ID_LABEL = 220,
    IDC_RECEIVE_SEND_ID = 137,
    IDC_RECEIVE_LENGTH_LABEL = 221,
    IDC_RECEIVE_LENGTH = 149,
    IDC_RECEIVE_NULL_WINDOW = 138,
};

// DLG_RECKEY: keyed receive, keyed receive request (codes 10, 12)
enum : int16_t {
    IDC_RECKEY_QUEUE_LABEL = 221,
    IDC_RECKEY_QUEUE = 139,
    IDC_RECKEY_SYSTEM_LABEL = 222,
    IDC_RECKEY_SYSTEM = 140,
    IDC_RECKEY_WAIT_LABEL = 223,
    IDC_RECKEY_WAIT = 141,
    IDC_RECKEY_SEND_ID_LABEL = 224,
    IDC_RECKEY_SEND_ID = 142,
    IDC_RECKEY_ORDER_LABEL = 225,
    IDC_RECKEY_ORDER = 143,
    IDC_RECKEY_KEY_LABEL = 226,
    IDC_RECKEY_KEY = 144,
    IDC_RECKEY_LENGTH_LABEL = 227,
    IDC_RECKEY_LENGTH = 150,
    IDC_RECKEY_NULL_WINDOW = 145,
};

// DLG_SEND: send and put (codes 5 to 8), with the data fill
enum : int16_t {
    IDC_SEND_QUEUE_LABEL = 212,
    IDC_SEND_QUEUE = 125,
    IDC_SEND_SYSTEM_LABEL = 213,
    IDC_SEND_SYSTEM = 126,
    IDC_SEND_LENGTH_LABEL = 214,
    IDC_SEND_LENGTH = 127,
    IDC_SEND_DATA_GROUP = 215,
    IDC_SEND_MANUAL = 130,
    IDC_SEND_REPEAT = 128,
    IDC_SEND_CURRENT_BUFFER = 147,
    IDC_SEND_INPUT_FILE = 129,
    IDC_SEND_FILL_TEXT = 131,
    IDC_SEND_KEY_LABEL = 216,
    IDC_SEND_KEY = 132,
    IDC_SEND_NULL_WINDOW = 133,
};

// DLG_ADJUST: adjust buffer size (code 19)
enum : int16_t {
    IDC_ADJUST_SIZE_LABEL = 227,
    IDC_ADJUST_SIZE = 146,
};

// EXECUTE: execute batch file (code 20)
enum : int16_t {
    IDC_EXECUTE_OUTPUT_LABEL = 416,
    IDC_EXECUTE_OUTPUT = 405,
    IDC_EXECUTE_INPUT_LABEL = 400,
    IDC_EXECUTE_INPUT = 401,
    IDC_EXECUTE_FILES_LABEL = 402,
    IDC_EXECUTE_LIST = 404,
    IDC_EXECUTE_PATH = 403,
};

// GET: get variation (code 21)
enum : int16_t {
    IDC_GET_VARIATION_LABEL = 415,
    IDC_GET_VARIATION = 416,
    IDC_GET_FILE_LABEL = 410,
    IDC_GET_FILE = 411,
    IDC_GET_FILES_LABEL = 412,
    IDC_GET_LIST = 414,
    IDC_GET_PATH = 413,
};

// The DDE dialogs (codes 26 to 32): one id per field, in every template
// that has it.
enum : int16_t {
    IDC_DDE_PATH_LABEL = 500, // "Network Path" (Advise, Unadvise, Poke)
    IDC_DDE_PATH = 550,
    IDC_DDE_ACK_REQUESTED = 501, // Advise
    IDC_DDE_FORMAT_LABEL = 502,  // "Clipboard Format" (Advise, Unadvise, Poke)
    IDC_DDE_FORMAT = 551,        // the clipboard format (Advise, Unadvise, Request, Poke)
    IDC_DDE_APP_LABEL = 503,     // Init
    IDC_DDE_APP = 552,
    IDC_DDE_TOPIC_LABEL = 504,
    IDC_DDE_TOPIC = 553,
    IDC_DDE_COMMANDS_LABEL = 505, // Execute
    IDC_DDE_COMMANDS = 554,
    IDC_DDE_ACK_ITEM_LABEL = 509,     // Acknowledge
    IDC_DDE_REQUEST_ITEM_LABEL = 506, // Request
    IDC_DDE_REQUEST_FORMAT_LABEL = 507,
    IDC_DDE_ITEM = 555,            // the item (Acknowledge, Request) or the data (Poke)
    IDC_DDE_QUERY = 513,           // Request: "Issuing QRYDTAQ"
    IDC_DDE_POKE_DATA_LABEL = 508, // Poke
    IDC_DDE_RELEASE = 511,
    IDC_DDE_LEAVE_LOCKED = 512,
};

// The buttons every dialog of the program has: OK, the default push button,
// which ends a dialog with 1, and Cancel, which ends it with 0.
enum : int16_t {
    IDC_OK = 120,
    IDC_CANCEL = 121,
};
