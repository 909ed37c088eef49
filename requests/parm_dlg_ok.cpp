// parm_dlg_ok.cpp: the OK branches of the data queue dialogs, each reading
// its controls in a fixed order into the request state.
#include "requests/parm_dlg.h"

#include "requests/dlg_fields.h"
#include "requests/send_fill.h"
#include "shell/request_state.h"

namespace {

// Most characters kept of each text field.
const int16_t DQ_NAME_CHARS = 39;
const int16_t SYS_NAME_CHARS = 19;
const int16_t DESCRIPTION_CHARS = 99;
const int16_t KEY_NAME_CHARS = 299;
const int16_t SEARCH_ORDER_CHARS = 2;

void store_create(HWND h, WORD code) { // DLG_CREATE
    Get_Text_Field(h, 100, DQ_Name, DQ_NAME_CHARS);
    Get_Text_Field(h, 101, Sys_Name, SYS_NAME_CHARS);
    MaxLength = Get_Unsigned_Field(h, 102);
    Sequence = Get_Int_Field(h, 103);
    Force = Get_Int_Field(h, 104);
    Authority = Get_Int_Field(h, 106);
    SendId = Get_Int_Field(h, 105);
    Get_Text_Field(h, 107, Description, DESCRIPTION_CHARS);
    Send_Null_Win = Get_Check_Field(h, 109);
    if (code == 2)
        KeyLength = Get_Int_Field(h, 108);
}

void store_queue_system(HWND h) { // DLG_DQSYS
    Get_Text_Field(h, 110, DQ_Name, DQ_NAME_CHARS);
    Get_Text_Field(h, 111, Sys_Name, SYS_NAME_CHARS);
    Send_Null_Win = Get_Check_Field(h, 112);
}

void store_system(HWND h) { // DLG_DQSYS without the queue name
    Get_Text_Field(h, 111, Sys_Name, SYS_NAME_CHARS);
    Send_Null_Win = Get_Check_Field(h, 112);
}

void store_previous(HWND h) { // DLG_DQPREV
    Get_Text_Field(h, 116, DQ_Name, DQ_NAME_CHARS);
    Get_Text_Field(h, 117, Sys_Name, SYS_NAME_CHARS);
    Get_Text_Field(h, 119, Key_Name, KEY_NAME_CHARS);
    Send_Null_Win = Get_Check_Field(h, 118);
}

BOOL store_send(HWND h, WORD code) { // DLG_SEND
    Get_Text_Field(h, 125, DQ_Name, DQ_NAME_CHARS);
    Get_Text_Field(h, 126, Sys_Name, SYS_NAME_CHARS);
    BufLength = Get_Unsigned_Field(h, 127);
    if (!Fill_Send_Buffer(h))
        return FALSE;
    if (code == 6 || code == 8)
        Get_Text_Field(h, 132, Key_Name, KEY_NAME_CHARS);
    Send_Null_Win = Get_Check_Field(h, 133);
    return TRUE;
}

void store_receive(HWND h) { // DLG_RECEIVE
    Get_Text_Field(h, 134, DQ_Name, DQ_NAME_CHARS);
    Get_Text_Field(h, 135, Sys_Name, SYS_NAME_CHARS);
    SendId = Get_Int_Field(h, 137);
    WaitTime = Get_Signed_Field(h, 136);
    RcvBufLength = Get_Unsigned_Field(h, 149);
    Send_Null_Win = Get_Check_Field(h, 138);
}

void store_receive_keyed(HWND h) { // DLG_RECKEY
    Get_Text_Field(h, 139, DQ_Name, DQ_NAME_CHARS);
    Get_Text_Field(h, 140, Sys_Name, SYS_NAME_CHARS);
    SendId = Get_Int_Field(h, 142);
    Get_Text_Field(h, 144, Key_Name, KEY_NAME_CHARS);
    WaitTime = Get_Signed_Field(h, 141);
    RcvBufLength = Get_Unsigned_Field(h, 150);
    Get_Text_Field(h, 143, Search_Order, SEARCH_ORDER_CHARS);
    Send_Null_Win = Get_Check_Field(h, 145);
}

void store_mode(HWND h) { // DLG_MODE
    Get_Text_Field(h, 115, Sys_Name, SYS_NAME_CHARS);
    Mode = Get_Unsigned_Field(h, 113);
    Send_Null_Win = Get_Check_Field(h, 114);
}

} // namespace

BOOL Store_Parms(HWND hDlg, WORD code) {
    switch (code) {
    case 1:
    case 2: store_create(hDlg, code); break;
    case 3:
    case 4:
    case 13:
    case 15:
    case 23: store_queue_system(hDlg); break;
    case 17:
    case 18: store_system(hDlg); break;
    case 14:
    case 24: store_previous(hDlg); break;
    case 5:
    case 6:
    case 7:
    case 8: return store_send(hDlg, code);
    case 9:
    case 11: store_receive(hDlg); break;
    case 10:
    case 12: store_receive_keyed(hDlg); break;
    case 16: store_mode(hDlg); break;
    default: break;
    }
    return TRUE;
}
