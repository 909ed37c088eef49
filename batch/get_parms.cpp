// get_parms.cpp: the parameters of each batch command.
#include "batch/commands.h"
#include "batch/reader.h"

#include "state/command_table.h"
#include "state/request_state.h"

namespace {

// Reads one field of a batch line into the request state and sets its
// display flag.
void Read_Param(Param p) {
    switch (p) {
    case Param::Queue:
        get_bdq();
        show_dq = 1;
        break;
    case Param::System:
        get_bsys();
        show_sys = 1;
        break;
    case Param::MaxLength:
        MaxLength = get_bulong();
        show_max = 1;
        break;
    case Param::Sequence:
        Sequence = get_bnum();
        show_seq = 1;
        break;
    case Param::Force:
        Force = get_bnum();
        show_force = 1;
        break;
    case Param::Authority:
        Authority = get_bnum();
        show_auth = 1;
        break;
    case Param::SendId:
        SendId = get_bnum();
        show_sendid = 1;
        break;
    case Param::Description:
        get_btext();
        show_text = 1;
        break;
    case Param::KeyLength:
        KeyLength = get_bnum();
        show_keylen = 1;
        break;
    case Param::Key:
        get_bkey();
        show_key = 1;
        break;
    case Param::DataLength:
        BufLength = get_bulong();
        show_len = 1;
        break;
    case Param::Data: get_bbuf(); break; // shown by the buffer, not a flag
    case Param::Wait:
        WaitTime = get_blong();
        show_wait = 1;
        break;
    case Param::Order:
        get_border();
        show_order = 1;
        break;
    case Param::Mode:
        Mode = get_bulong();
        show_mode = 1;
        break;
    }
}

void Clear_Flags() {
    // Flags left from the previous command would show stale values. Codes without parameters, such
    // as 0 or 19 to 26, leave them all at 0.
    show_dq = show_sys = show_max = show_seq = show_force = show_auth = show_wait = 0;
    show_sendid = show_keylen = show_mode = show_len = show_order = show_text = show_key = 0;
    Send_Null_Win = 0;
}

} // namespace

// The fields of the command's row, in their order (state/command_table.cpp).
void get_parms(int16_t cmdnum) {
    Clear_Flags();
    const Command *c = cmdnum > 0 ? Find_Command(static_cast<WORD>(cmdnum)) : nullptr;
    if (c == nullptr) {
        return;
    }
    for (uint8_t i = 0; i < c->paramCount; ++i) {
        Read_Param(c->params[i]);
    }
}
