// parm_dlg_dde.cpp: the OK branches of the seven DDE dialogs (codes 26 to 32).
//
// Each reads its controls into the DDE fields; the advise, execute and poke
// dialogs also build the block for the server. When that block cannot be
// allocated the user is told, the dialog ends with 0 and no field changes:
// what the block is made from is read into a local copy first and stored
// only once the block stands.
#include "dde/dde.h"

#include "resources/ids.h"
#include "state/dlg_fields.h"
#include "state/command_table.h"
#include "state/request_state.h"

namespace {

// Most characters kept of each text field.
const int16_t DDE_NAME_CHARS = 59;
const int16_t NET_NAME_CHARS = 299;
const int16_t CMD_STR_CHARS = 1023;
const int16_t SZDATA_CHARS = 299;

BOOL block_failed(HWND h) {
    EndDialog(h, 0);
    return FALSE;
}

void store_init(HWND h) { // DLG_INIT
    Get_Text_Field(h, IDC_DDE_APP, App_Name, DDE_NAME_CHARS);
    Get_Text_Field(h, IDC_DDE_TOPIC, Tpc_Name, DDE_NAME_CHARS);
}

BOOL store_advise(HWND h) { // DLG_ADVISE
    if (!Make_Advise_Block(Get_Check_Field(h, IDC_DDE_ACK_REQUESTED),
                           Get_Word_Field(h, IDC_DDE_FORMAT)))
        return block_failed(h);
    Get_Text_Field(h, IDC_DDE_PATH, Net_Name, NET_NAME_CHARS);
    return TRUE;
}

void store_unadvise(HWND h) { // DLG_UNADVISE
    Get_Text_Field(h, IDC_DDE_PATH, Net_Name, NET_NAME_CHARS);
    cfClipBd = Get_Word_Field(h, IDC_DDE_FORMAT);
}

BOOL store_execute(HWND h) { // DLG_EXE
    char commands[CMD_STR_SIZE];
    Get_Text_Field(h, IDC_DDE_COMMANDS, commands, CMD_STR_CHARS);
    if (!Make_Command_Block(commands))
        return block_failed(h);
    lstrcpy(Cmd_Str, commands);
    return TRUE;
}

void store_acknowledge(HWND h) { // DLG_ACK
    Get_Text_Field(h, IDC_DDE_ITEM, Net_Name, NET_NAME_CHARS);
}

void store_request(HWND h) { // DLG_REQ
    Get_Text_Field(h, IDC_DDE_ITEM, Net_Name, NET_NAME_CHARS);
    cfClipBd = Get_Word_Field(h, IDC_DDE_FORMAT);
    // fDoingQuery is set once the request goes out: one that is never sent
    // changes nothing. An unchecked box leaves the flag as it is.
    Ask_Query(Get_Check_Field(h, IDC_DDE_QUERY));
}

BOOL store_poke(HWND h) { // DLG_POKE
    char item[NET_NAME_SIZE];
    char data[SZDATA_CHARS + 1];
    Get_Text_Field(h, IDC_DDE_PATH, item, NET_NAME_CHARS);
    Get_Text_Field(h, IDC_DDE_ITEM, data, SZDATA_CHARS);
    const int16_t release = Get_Check_Field(h, IDC_DDE_RELEASE);
    const WORD format = Get_Word_Field(h, IDC_DDE_FORMAT);
    if (!Make_Poke_Block(release, format, data, Get_Check_Field(h, IDC_DDE_LEAVE_LOCKED)))
        return block_failed(h);
    lstrcpy(Net_Name, item);
    lstrcpy(szData, data);
    fRelease = release;
    cfClipBd = format;
    return TRUE;
}

} // namespace

BOOL Store_Dde_Parms(HWND hDlg, WORD code) {
    switch (code) {
    case CMD_DDE_INITIATE: store_init(hDlg); return TRUE;
    case CMD_DDE_ADVISE: return store_advise(hDlg);
    case CMD_DDE_UNADVISE: store_unadvise(hDlg); return TRUE;
    case CMD_DDE_EXECUTE: return store_execute(hDlg);
    case CMD_DDE_ACKNOWLEDGE: store_acknowledge(hDlg); return TRUE;
    case CMD_DDE_REQUEST: store_request(hDlg); return TRUE;
    case CMD_DDE_POKE: return store_poke(hDlg);
    default: return TRUE;
    }
}
