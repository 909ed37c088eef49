// dde_results.cpp: the result texts of the server's answers.
//
// The code is the answer's own, as the main window procedure chose it: 26
// the initiate's acknowledgement, 27 any other acknowledgement, 30 data, 33
// a terminate.
#include "dde/dde.h"

#include "dde/dde_bits.h"
#include "dde/dde_value.h"
#include "dde/query_struct.h"
#include "state/command_table.h"
#include "state/request_state.h"

namespace {

void format_ack() {
    if (wStatus & ACK_POSITIVE)
        wsprintf(OutputString, "DDE command was successful");
    else
        wsprintf(OutputString, "DDE command failed\nReturn Code = %i", wStatus & ACK_RETURN_CODE);
}

// Data: its item, then either the queue's attributes (a query request's
// answer) or whether the server asks for an acknowledgement. The item atom
// and the block are released here, before the box is shown.
void format_data() {
    szItem[0] = '\0';
    GlobalGetAtomName(aItem, szItem, nItem);
    GlobalDeleteAtom(aItem);

    const Dde_Value value = Received_Value();
    if (fDoingQuery) {
        const QUERYSTRUCT q = Read_Query_Struct(value.bytes, value.bytes ? value.size : 0);
        wsprintf(OutputString,
                 "Query Item: \n%s\nMaximum Length = %lu\nSequence = %i\nForce = %i\nSendId = "
                 "%i\nDescription = %s\nKey Length = %i",
                 szItem, (DWORD)q.lMaxLength, q.nSequence, q.nForce, q.bSenderID, q.szText,
                 q.nKeyLen);
        fDoingQuery = 0;
    } else if (value.flags & DATA_ACKREQ) {
        wsprintf(OutputString, "Data returned for item:\n%s\nAn acknowledgement is requested",
                 szItem);
    } else {
        wsprintf(OutputString, "Data returned for item:\n%s\nAn acknowledgement is NOT needed",
                 szItem);
    }

    if (hDdeData) {
        GlobalUnlock(hDdeData);
        lpDdeData = nullptr;
        if ((value.flags & DATA_RELEASE) || Data_Is_Own_Copy())
            GlobalFree(hDdeData);
    }
}

} // namespace

bool Format_Dde_Result(WORD answer) {
    switch (answer) {
    case ANSWER_INITIATE: wsprintf(OutputString, "DDE_INITIATE was successful"); return true;
    case ANSWER_ACK: format_ack(); return true;
    case ANSWER_DATA: format_data(); return true;
    case ANSWER_TERMINATE: wsprintf(OutputString, "DDE Server terminated"); return true;
    default: return false;
    }
}
