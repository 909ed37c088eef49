// get_parms.cpp: the parameters of each batch command.
#include "batch/commands.h"
#include "batch/reader.h"

#include "state/request_state.h"

namespace {

void Queue() {
    get_bdq();
    show_dq = 1;
}
void System() {
    get_bsys();
    show_sys = 1;
}
void Key() {
    get_bkey();
    show_key = 1;
}
void Wait_And_Sendid() {
    WaitTime = get_blong();
    show_wait = 1;
    SendId = get_bnum();
    show_sendid = 1;
}
void Data_Length() {
    BufLength = get_bulong();
    show_len = 1;
}

// queue, system, maximum length, sequence, force, authority, send id, description
void Create_Parms() {
    Queue();
    System();
    MaxLength = get_bulong();
    show_max = 1;
    Sequence = get_bnum();
    show_seq = 1;
    Force = get_bnum();
    show_force = 1;
    Authority = get_bnum();
    show_auth = 1;
    SendId = get_bnum();
    show_sendid = 1;
    get_btext();
    show_text = 1;
}

void Clear_Flags() {
    show_dq = show_sys = show_max = show_seq = show_force = show_auth = show_wait = 0;
    show_sendid = show_keylen = show_mode = show_len = show_order = show_text = show_key = 0;
    Send_Null_Win = 0;
}

} // namespace

void get_parms(int16_t cmdnum) {
    Clear_Flags();
    switch (cmdnum) {
    case 1: Create_Parms(); break;
    case 2:
        Create_Parms();
        KeyLength = get_bnum();
        show_keylen = 1;
        break;
    case 3:
    case 4:
    case 13:
    case 15:
        Queue();
        System();
        break;
    case 14:
        Queue();
        System();
        Key();
        break;
    case 5:
    case 7:
        Queue();
        Data_Length();
        System();
        get_bbuf();
        break;
    case 6:
    case 8:
        Queue();
        Data_Length();
        System();
        Key();
        get_bbuf();
        break;
    case 9:
    case 11:
        Queue();
        System();
        Wait_And_Sendid();
        break;
    case 10:
    case 12:
        Queue();
        System();
        Wait_And_Sendid();
        get_border();
        show_order = 1;
        Key();
        break;
    case 16:
        System();
        Mode = get_bulong();
        show_mode = 1;
        break;
    case 17:
    case 18: System(); break;
    default: break;
    }
}
