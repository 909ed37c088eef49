// run_command.cpp: one command code, one call of the data queue library.
#include "requests/requests.h"

#include "dde/dde.h"
#include "state/command_table.h"
#include "state/request_state.h"
#include "zovdq/zovdq.h"

#include <cstring>

namespace {

// The library reads at most buf_size bytes of the current buffer: a longer
// "Buffer Length" is cut to the buffer for the call and stays as entered.
DWORD send_length() {
    return BufLength < buf_size ? BufLength : (DWORD)buf_size;
}

// Before a receive: sender information all blanks, and the received length
// holds the room for the entry. A plain receive leaves the received key as
// one blank; a keyed one starts from 300 blanks without terminator.
void prepare_receive(bool keyed) {
    memset(lpachSenderInfo, ' ', SENDER_INFO_SIZE);
    if (keyed) {
        memset(lpszRecKey_Name, ' ', REC_KEY_SIZE);
    } else {
        lpszRecKey_Name[0] = ' ';
        lpszRecKey_Name[1] = '\0';
    }
    *lplRecLength = Receive_Room();
}

int16_t receive(HWND hwnd) {
    prepare_receive(false);
    return ZOVDQ_RECEIVE(hwnd, DQ_Name, Sys_Name, WaitTime, SendId, Buf, lplRecLength,
                         lpachSenderInfo);
}

int16_t receive_keyed(HWND hwnd) {
    prepare_receive(true);
    return ZOVDQ_RECEIVEKEYED(hwnd, DQ_Name, Sys_Name, WaitTime, Key_Name, Search_Order, SendId,
                              Buf, lplRecLength, lpszRecKey_Name, lpachSenderInfo);
}

// A receive request registers the current buffer's areas with the library;
// the entry arrives there with a later receive data call. The received
// length reads 0 until then, whatever the request returned.
int16_t receive_request(HWND hwnd, bool keyed) {
    int16_t rc;
    prepare_receive(keyed);
    if (keyed)
        rc = ZOVDQ_RECEIVEREQUESTKEYED(hwnd, DQ_Name, Sys_Name, WaitTime, Key_Name, Search_Order,
                                       SendId, Buf, lplRecLength, lpszRecKey_Name, lpachSenderInfo);
    else
        rc = ZOVDQ_RECEIVEREQUEST(hwnd, DQ_Name, Sys_Name, WaitTime, SendId, Buf, lplRecLength,
                                  lpachSenderInfo);
    *lplRecLength = 0;
    return rc;
}

int16_t query(HWND hwnd) {
    MaxLength = 0;
    Sequence = 0;
    Force = 0;
    SendId = 0;
    KeyLength = 0;
    memset(Description, ' ', 52);
    return ZOVDQ_QUERY(hwnd, DQ_Name, Sys_Name, &MaxLength, &Sequence, &Force, &SendId, Description,
                       &KeyLength);
}

int16_t get_message(HWND hwnd) {
    memset(msgd, ' ', MSGD_SIZE);
    return ZOVDQ_GETMESSAGE(hwnd, Sys_Name, MsgData, &MsgLength);
}

} // namespace

// 0, which every batch run has since no batch parameter sets it, gives the
// whole buffer.
DWORD Receive_Room() {
    if (RcvBufLength == 0 || RcvBufLength > buf_size)
        return buf_size;
    return RcvBufLength;
}

int16_t Run_Command(int16_t cmd) {
    HWND hwnd = Request_Window_Handle();

    switch (cmd) {
    case CMD_CREATE:
        return ZOVDQ_CREATE(hwnd, DQ_Name, Sys_Name, MaxLength, Sequence, Force, Authority, SendId,
                            Description);
    case CMD_CREATE_KEYED:
        return ZOVDQ_CREATEKEYED(hwnd, DQ_Name, Sys_Name, MaxLength, Force, Authority, SendId,
                                 Description, KeyLength);
    case CMD_CLEAR: return ZOVDQ_CLEAR(hwnd, DQ_Name, Sys_Name);
    case CMD_DELETE: return ZOVDQ_DELETE(hwnd, DQ_Name, Sys_Name);
    case CMD_SEND: return ZOVDQ_SEND(hwnd, DQ_Name, Sys_Name, Buf, send_length());
    case CMD_SEND_KEYED:
        return ZOVDQ_SENDKEYED(hwnd, DQ_Name, Sys_Name, Buf, send_length(), Key_Name);
    case CMD_PUT: return ZOVDQ_PUT(hwnd, DQ_Name, Sys_Name, Buf, send_length());
    case CMD_PUT_KEYED:
        return ZOVDQ_PUTKEYED(hwnd, DQ_Name, Sys_Name, Buf, send_length(), Key_Name);
    case CMD_RECEIVE: return receive(hwnd);
    case CMD_RECEIVE_KEYED: return receive_keyed(hwnd);
    case CMD_RECEIVE_REQUEST: return receive_request(hwnd, false);
    case CMD_RECEIVE_REQUEST_KEYED: return receive_request(hwnd, true);
    case CMD_RECEIVE_PREVIOUS: return ZOVDQ_RECEIVEDATA(hwnd, DQ_Name, Sys_Name);
    case CMD_RECEIVE_PREVIOUS_KEYED:
        return ZOVDQ_RECEIVEDATAKEYED(hwnd, DQ_Name, Sys_Name, Key_Name);
    case CMD_QUERY: return query(hwnd);
    case CMD_SET_MODE: return ZOVDQ_SETMODE(hwnd, Sys_Name, Mode);
    case CMD_GET_MESSAGE: return get_message(hwnd);
    case CMD_STOP: return ZOVDQ_STOP(hwnd, Sys_Name);
    case CMD_FUNCTIONAL_LEVEL: return ZOVDQ_GETCAPABILITY(hwnd, &FuncLevel);
    case CMD_CANCEL_REQUEST: return ZOVDQ_CANCELREQUEST(hwnd, DQ_Name, Sys_Name);
    case CMD_CANCEL_REQUEST_KEYED:
        return ZOVDQ_CANCELREQUESTKEYED(hwnd, DQ_Name, Sys_Name, Key_Name);
    // DDE commands: one message to the server, with hwnd as its sender.
    // Each returns 0: its outcome comes with the server's answer.
    case CMD_DDE_INITIATE: return Dde_Initiate(hwnd);
    case CMD_DDE_ADVISE: return Dde_Post_Item(hwnd, WM_DDE_ADVISE, hDdeAdvise);
    case CMD_DDE_UNADVISE: return Dde_Post_Item(hwnd, WM_DDE_UNADVISE, cfClipBd);
    case CMD_DDE_EXECUTE: return Dde_Execute(hwnd);
    case CMD_DDE_ACKNOWLEDGE: return Dde_Acknowledge(hwnd);
    case CMD_DDE_REQUEST: return Dde_Post_Item(hwnd, WM_DDE_REQUEST, cfClipBd);
    case CMD_DDE_POKE: return Dde_Post_Item(hwnd, WM_DDE_POKE, hData);
    case CMD_DDE_TERMINATE: return Dde_Terminate(hwnd);
    default:
        // 19, 20, 21, 25 and every code outside 1 to 33 name no request.
        return 999;
    }
}
