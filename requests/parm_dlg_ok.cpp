// parm_dlg_ok.cpp: the OK branches of the data queue dialogs, each reading
// its controls in a fixed order into the request state.
#include "requests/parm_dlg.h"

#include "resources/ids.h"
#include "state/dlg_fields.h"
#include "dde/dde.h"
#include "requests/send_fill.h"
#include "state/command_table.h"
#include "state/request_state.h"

namespace {

// Most characters kept of each text field.
const int16_t DQ_NAME_CHARS = 39;
const int16_t SYS_NAME_CHARS = 19;
const int16_t DESCRIPTION_CHARS = 99;
const int16_t KEY_NAME_CHARS = 299;
const int16_t SEARCH_ORDER_CHARS = 2;

// The queue name (none when dqId is 0) and the system name, in that order.
void store_names(HWND h, int16_t dqId, int16_t sysId) {
    // An id of 0 leaves DQ_Name as an earlier dialog stored it. Codes 16, 17 and 18 can do so
    // because their library calls take only the system name.
    if (dqId != 0)
        Get_Text_Field(h, dqId, DQ_Name, DQ_NAME_CHARS);
    Get_Text_Field(h, sysId, Sys_Name, SYS_NAME_CHARS);
}

void store_create(HWND h, WORD code) { // DLG_CREATE
    store_names(h, IDC_CREATE_QUEUE, IDC_CREATE_SYSTEM);
    MaxLength = Get_Unsigned_Field(h, IDC_CREATE_MAX_LENGTH);
    Sequence = Get_Int_Field(h, IDC_CREATE_SEQUENCE);
    Force = Get_Int_Field(h, IDC_CREATE_FORCE);
    Authority = Get_Int_Field(h, IDC_CREATE_AUTHORITY);
    SendId = Get_Int_Field(h, IDC_CREATE_SEND_ID);
    Get_Text_Field(h, IDC_CREATE_DESCRIPTION, Description, DESCRIPTION_CHARS);
    Send_Null_Win = Get_Check_Field(h, IDC_CREATE_NULL_WINDOW);
    if (code == CMD_CREATE_KEYED)
        KeyLength = Get_Int_Field(h, IDC_CREATE_KEY_LENGTH);
}

// DLG_DQSYS; the get message and stop dialogs hide its queue name.
void store_queue_system(HWND h, bool withQueue) {
    store_names(h, withQueue ? IDC_DQSYS_QUEUE : 0, IDC_DQSYS_SYSTEM);
    Send_Null_Win = Get_Check_Field(h, IDC_DQSYS_NULL_WINDOW);
}

void store_previous(HWND h) { // DLG_DQPREV
    store_names(h, IDC_DQPREV_QUEUE, IDC_DQPREV_SYSTEM);
    Get_Text_Field(h, IDC_DQPREV_KEY, Key_Name, KEY_NAME_CHARS);
    Send_Null_Win = Get_Check_Field(h, IDC_DQPREV_NULL_WINDOW);
}

BOOL store_send(HWND h, WORD code) { // DLG_SEND
    store_names(h, IDC_SEND_QUEUE, IDC_SEND_SYSTEM);
    BufLength = Get_Unsigned_Field(h, IDC_SEND_LENGTH);
    if (!Fill_Send_Buffer(h))
        return FALSE;
    if (code == CMD_SEND_KEYED || code == CMD_PUT_KEYED)
        Get_Text_Field(h, IDC_SEND_KEY, Key_Name, KEY_NAME_CHARS);
    Send_Null_Win = Get_Check_Field(h, IDC_SEND_NULL_WINDOW);
    return TRUE;
}

void store_receive(HWND h) { // DLG_RECEIVE
    store_names(h, IDC_RECEIVE_QUEUE, IDC_RECEIVE_SYSTEM);
    SendId = Get_Int_Field(h, IDC_RECEIVE_SEND_ID);
    WaitTime = Get_Signed_Field(h, IDC_RECEIVE_WAIT);
    RcvBufLength = Get_Unsigned_Field(h, IDC_RECEIVE_LENGTH);
    Send_Null_Win = Get_Check_Field(h, IDC_RECEIVE_NULL_WINDOW);
}

void store_receive_keyed(HWND h) { // DLG_RECKEY
    store_names(h, IDC_RECKEY_QUEUE, IDC_RECKEY_SYSTEM);
    SendId = Get_Int_Field(h, IDC_RECKEY_SEND_ID);
    Get_Text_Field(h, IDC_RECKEY_KEY, Key_Name, KEY_NAME_CHARS);
    WaitTime = Get_Signed_Field(h, IDC_RECKEY_WAIT);
    RcvBufLength = Get_Unsigned_Field(h, IDC_RECKEY_LENGTH);
    Get_Text_Field(h, IDC_RECKEY_ORDER, Search_Order, SEARCH_ORDER_CHARS);
    Send_Null_Win = Get_Check_Field(h, IDC_RECKEY_NULL_WINDOW);
}

void store_mode(HWND h) { // DLG_MODE
    store_names(h, 0, IDC_MODE_SYSTEM);
    Mode = Get_Unsigned_Field(h, IDC_MODE_MODE);
    Send_Null_Win = Get_Check_Field(h, IDC_MODE_NULL_WINDOW);
}

} // namespace

BOOL Store_Parms(HWND hDlg, WORD code) {
    switch (code) {
    case CMD_CREATE:
    case CMD_CREATE_KEYED: store_create(hDlg, code); break;
    case CMD_CLEAR:
    case CMD_DELETE:
    case CMD_RECEIVE_PREVIOUS:
    case CMD_QUERY:
    case CMD_CANCEL_REQUEST: store_queue_system(hDlg, true); break;
    case CMD_GET_MESSAGE:
    case CMD_STOP: store_queue_system(hDlg, false); break;
    case CMD_RECEIVE_PREVIOUS_KEYED:
    case CMD_CANCEL_REQUEST_KEYED: store_previous(hDlg); break;
    case CMD_SEND:
    case CMD_SEND_KEYED:
    case CMD_PUT:
    case CMD_PUT_KEYED: return store_send(hDlg, code);
    case CMD_RECEIVE:
    case CMD_RECEIVE_REQUEST: store_receive(hDlg); break;
    case CMD_RECEIVE_KEYED:
    case CMD_RECEIVE_REQUEST_KEYED: store_receive_keyed(hDlg); break;
    case CMD_SET_MODE: store_mode(hDlg); break;
    case CMD_DDE_INITIATE:
    case CMD_DDE_ADVISE:
    case CMD_DDE_UNADVISE:
    case CMD_DDE_EXECUTE:
    case CMD_DDE_ACKNOWLEDGE:
    case CMD_DDE_REQUEST:
    case CMD_DDE_POKE: return Store_Dde_Parms(hDlg, code);
    default: break;
    }
    return TRUE;
}
