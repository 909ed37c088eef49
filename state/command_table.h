// command_table.h: the command codes and one row per command of what
// varies by command: its dialog, menu item, batch keyword and parameters,
// the kind of its result and what follows its result box.
//
// The parameter dialogs, the dispatch, the batch reader and recorder, the
// result box and log line and the buffer clean-up read the row; the calls
// themselves are Run_Command's one switch. Adding a command is a row here
// and a case there.
#pragma once

#include "platform/win16.h"

// The command codes of wType and Run_Command. The batch reader's codes 0
// and 19 to 26 mean something else (BATCH_* in batch/commands.h).
enum Cmd : WORD {
    CMD_CREATE = 1,
    CMD_CREATE_KEYED = 2,
    CMD_CLEAR = 3,
    CMD_DELETE = 4,
    CMD_SEND = 5,
    CMD_SEND_KEYED = 6,
    CMD_PUT = 7,
    CMD_PUT_KEYED = 8,
    CMD_RECEIVE = 9,
    CMD_RECEIVE_KEYED = 10,
    CMD_RECEIVE_REQUEST = 11,
    CMD_RECEIVE_REQUEST_KEYED = 12,
    CMD_RECEIVE_PREVIOUS = 13,
    CMD_RECEIVE_PREVIOUS_KEYED = 14,
    CMD_QUERY = 15,
    CMD_SET_MODE = 16,
    CMD_GET_MESSAGE = 17,
    CMD_STOP = 18,
    CMD_ADJUST_BUFFER = 19, // no request
    CMD_EXECUTE_BATCH = 20, // no request
    CMD_GET_VARIATION = 21, // no request
    CMD_FUNCTIONAL_LEVEL = 22,
    CMD_CANCEL_REQUEST = 23,
    CMD_CANCEL_REQUEST_KEYED = 24,
    // 25 is not used.
    CMD_DDE_INITIATE = 26,
    CMD_DDE_ADVISE = 27,
    CMD_DDE_UNADVISE = 28,
    CMD_DDE_EXECUTE = 29,
    CMD_DDE_ACKNOWLEDGE = 30,
    CMD_DDE_REQUEST = 31,
    CMD_DDE_POKE = 32,
    CMD_DDE_TERMINATE = 33,
};

// The kinds of a DDE server's answers, each shown in a result box of its
// own. The values are the program's: those of the commands whose messages
// the answers are (an acknowledgement of any command is shown as 27).
enum DdeAnswer : WORD {
    ANSWER_INITIATE = 26, // the acknowledgement of an initiate
    ANSWER_ACK = 27,      // any other acknowledgement
    ANSWER_DATA = 30,     // data
    ANSWER_TERMINATE = 33,
};

// The request codes: those that reach the data queue library.
inline bool Is_Request(WORD code) {
    return (code >= CMD_CREATE && code <= CMD_STOP) ||
           (code >= CMD_FUNCTIONAL_LEVEL && code <= CMD_CANCEL_REQUEST_KEYED);
}
// The DDE commands: a message to the server, whose answer comes later.
inline bool Is_Dde_Command(WORD code) {
    return code >= CMD_DDE_INITIATE && code <= CMD_DDE_TERMINATE;
}

// A field of a batch line, in the batch reader's terms.
enum class Param : uint8_t {
    Queue,
    System,
    MaxLength,
    Sequence,
    Force,
    Authority,
    SendId,
    Description,
    KeyLength,
    Key,
    DataLength,
    Data,
    Wait,
    Order,
    Mode,
};

// What a command's result box and result log line show.
enum class Result : uint8_t {
    None,            // no box
    ReturnCode,      // the return code
    Received,        // the return code, the received length, sender and key
    Cancelled,       // the box of Received; the return code in a log line
    Query,           // a queue's attributes
    Message,         // the message text
    FunctionalLevel, // the library's functional level
};

struct Command {
    Cmd code;
    LPCSTR caption; // the title ParmDlgProc gives its dialog; null: none
    LPCSTR dialog;  // its dialog template; null: it runs at once
    UINT menuId;
    LPCSTR keyword;      // its batch keyword; null: no batch line runs it
    const Param *params; // the fields of its batch line, in their order
    uint8_t paramCount;
    Result result;
    // After its result box the current buffer's received-entry set is reset
    // (the receives that complete in the call, and the two cancels).
    bool resetsReceived;
    // The label and edit its dialog hides, or 0: the templates serve
    // several commands.
    int16_t hideLabel;
    int16_t hideEdit;
};

// The row of command code `code`, or null (25, and codes outside 1 to 33).
const Command *Find_Command(WORD code);
// The row of the menu item `id`, or null for an item that is no command.
const Command *Find_Menu_Command(UINT id);
// The row whose batch keyword is the first 11 characters of `keyword`, or null.
const Command *Find_Keyword(LPCSTR keyword);
