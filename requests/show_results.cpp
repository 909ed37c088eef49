// show_results.cpp: the result box of the last request.
#include "requests/requests.h"

#include "buffers/buffers.h"
#include "dde/dde.h"
#include "requests/bounded_text.h"
#include "state/command_table.h"
#include "state/request_state.h"

namespace {

// Formats the text of the result box for `code` into OutputString; false
// for a code that has no result to show.
bool format_result(WORD code) {
    char key[REC_KEY_SIZE + 1];
    char message[MSGD_SIZE + 1];
    char description[DESCRIPTION_SIZE];

    const Command *c = Find_Command(code);
    switch (c != nullptr ? c->result : Result::None) {
    case Result::ReturnCode: wsprintf(OutputString, "Return Code = %i", DQ_RC); return true;
    case Result::Received:
    case Result::Cancelled:
        MoveSenderInfo();
        wsprintf(OutputString,
                 "Return Code = %i\nMessage Length = %lu\nJob Name = %s\nUser Name = %s\n"
                 "Job Number = %s\nUser Profile = %s\nFrom Key = %s",
                 DQ_RC, (DWORD)*lplRecLength, lpJobName, lpUserName, lpJobNum, lpUserProfile,
                 Bounded_Text(key, sizeof key, lpRecKey_Name, REC_KEY_SIZE));
        return true;
    case Result::Query:
        wsprintf(OutputString,
                 "Return Code = %i\nMaximum Length = %lu\nSequence = %i\nForce = %i\n"
                 "SendId = %i\nDescription = %s\nKey Length = %i",
                 DQ_RC, MaxLength, Sequence, Force, SendId,
                 Bounded_Text(description, sizeof description, Description, DESCRIPTION_SIZE - 1),
                 KeyLength);
        return true;
    case Result::Message:
        wsprintf(OutputString, "Return Code = %i\nMessage Length = %i\nMessage = %s", DQ_RC,
                 MsgLength, Bounded_Text(message, sizeof message, MsgData, MSGD_SIZE));
        return true;
    case Result::FunctionalLevel:
        wsprintf(OutputString, "Return Code = %i\nFunctional Level = %i", DQ_RC, FuncLevel);
        return true;
    case Result::None: return false;
    }
    return false;
}

void show_box() {
    MessageBox(hWnd1, OutputString, "Results...", MB_OK);
}

} // namespace

void Show_Results() {
    // The code is read once: a DDE answer handled while the box is open
    // shows its own box and leaves wType alone, and the clean-up follows
    // the request that this box shows.
    const WORD code = wType;
    if (format_result(code))
        show_box();
    cleanup_buf();
}

void Show_Dde_Answer(WORD answer) {
    if (Format_Dde_Result(answer)) // no clean-up of the buffer for an answer
        show_box();
}
