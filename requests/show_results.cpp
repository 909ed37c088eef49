// show_results.cpp: the result box of the last request.
#include "requests/requests.h"

#include "buffers/buffers.h"
#include "dde/dde.h"
#include "requests/bounded_text.h"
#include "state/request_state.h"

namespace {

// Formats the text of the result box for `code` into OutputString; false
// for a code that has no result to show.
bool format_result(WORD code) {
    char key[REC_KEY_SIZE + 1];
    char message[MSGD_SIZE + 1];
    char description[DESCRIPTION_SIZE];

    switch (code) {
    case 1:
    case 2:
    case 3:
    case 4:
    case 5:
    case 6:
    case 7:
    case 8:
    case 11:
    case 12:
    case 16:
    case 18: wsprintf(OutputString, "Return Code = %i", DQ_RC); return true;
    case 9:
    case 10:
    case 13:
    case 14:
    case 23:
    case 24:
        MoveSenderInfo();
        wsprintf(OutputString,
                 "Return Code = %i\nMessage Length = %lu\nJob Name = %s\nUser Name = %s\n"
                 "Job Number = %s\nUser Profile = %s\nFrom Key = %s",
                 DQ_RC, (DWORD)*lplRecLength, lpJobName, lpUserName, lpJobNum, lpUserProfile,
                 Bounded_Text(key, sizeof key, lpRecKey_Name, REC_KEY_SIZE));
        return true;
    case 15:
        wsprintf(OutputString,
                 "Return Code = %i\nMaximum Length = %lu\nSequence = %i\nForce = %i\n"
                 "SendId = %i\nDescription = %s\nKey Length = %i",
                 DQ_RC, MaxLength, Sequence, Force, SendId,
                 Bounded_Text(description, sizeof description, Description, DESCRIPTION_SIZE - 1),
                 KeyLength);
        return true;
    case 17:
        wsprintf(OutputString, "Return Code = %i\nMessage Length = %i\nMessage = %s", DQ_RC,
                 MsgLength, Bounded_Text(message, sizeof message, MsgData, MSGD_SIZE));
        return true;
    case 22:
        wsprintf(OutputString, "Return Code = %i\nFunctional Level = %i", DQ_RC, FuncLevel);
        return true;
    case 26:
    case 27:
    case 30:
    case 33:
        // DDE answers: the initiate's acknowledgement (26), any other
        // acknowledgement (27), data (30) and a terminate (33).
        return Format_Dde_Result(code);
    default: return false;
    }
}

void show_box(WORD code) {
    if (format_result(code))
        MessageBox(hWnd1, OutputString, "Results...", MB_OK);
}

} // namespace

void Show_Results() {
    // The code is read once: a DDE answer handled while the box is open
    // shows its own box and leaves wType alone, and the clean-up follows
    // the request that this box shows.
    const WORD code = wType;
    show_box(code);
    cleanup_buf();
}

void Show_Dde_Answer(WORD code) {
    show_box(code); // the buffer's clean-up does nothing for an answer
}
