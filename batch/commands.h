// commands.h: the batch command keywords and the parameters of each command.
#pragma once

#include "platform/win16.h"

// Batch control codes; 1 to 18 are the data queue requests.
enum : int16_t {
    BATCH_INVALID = 0,
    BATCH_SPACE = 19,
    BATCH_STOP = 20,
    BATCH_RESET = 21,
    BATCH_SKIPON = 22,
    BATCH_SKIPOFF = 23,
    BATCH_PAUSE = 24,
    BATCH_WAIT = 25,
    BATCH_NOTHING = 26,
};

// The command code of a keyword as get_cmd read it; 0 for none.
int16_t parse_cmd(LPCSTR cmd);
// Reads the parameters of command code cmdnum into the request state and
// sets the display flags; clears Send_Null_Win.
void get_parms(int16_t cmdnum);
// The keyword of request code `code` (1 to 18), the first of the table
// that selects it; null for a code that no keyword selects.
LPCSTR Command_Keyword(int16_t code);
