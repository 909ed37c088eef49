// display_params.cpp: the Run Variation box.
#include "batch/batch.h"

#include "state/request_state.h"

#include <cstring>

namespace {

// Appends tmpdata to outdata, cut to what outdata can hold.
void Append_Line() {
    // The scan stops at OUTDATA_SIZE - 1, so room cannot wrap below zero. Once outdata is full,
    // room is 0 and further lines add nothing.
    const size_t used = strnlen(outdata, OUTDATA_SIZE - 1);
    const size_t room = OUTDATA_SIZE - 1 - used;
    const size_t n = strnlen(tmpdata, room);
    std::memcpy(outdata + used, tmpdata, n);
    outdata[used + n] = '\0';
}

// Each line that is shown overwrites tmpdata, so nothing may be kept there across calls.
template <typename... Args> void Line(int16_t flag, LPCSTR format, Args... args) {
    if (flag) {
        wsprintf(tmpdata, format, args...);
        Append_Line();
    }
}

} // namespace

int16_t DisplayParams(int16_t code, LPSTR cmd, LPSTR tstid) {
    // Starts outdata afresh; the lines below append to it. The flags come from the preceding
    // get_parms call, so an invalid command, which sets none, shows this heading alone.
    wsprintf(outdata, "Test ID : %s  Cmd : %s \n", tstid, cmd);
    Line(show_dq, "Queue : %s", DQ_Name);
    Line(show_sys, "System : %s ", Sys_Name);
    Line(show_max, "\nMax Len   : %lu", static_cast<uint32_t>(MaxLength));
    Line(show_seq, "Sequence  : %i", Sequence);
    Line(show_force, "Force    : %i", Force);
    Line(show_auth, "Authority : %i\n", Authority);
    Line(show_wait, "\nWait time : %ld", WaitTime);
    Line(show_sendid, "Send Id : %i", SendId);
    Line(show_keylen, "Key Length : %i", KeyLength);
    Line(show_mode, "Mode    : %lu", static_cast<uint32_t>(Mode));
    Line(show_len, "Buffer Length : %lu", static_cast<uint32_t>(BufLength));
    Line(show_order, "Order     : %s", Search_Order);
    Line(show_text, "\nDescription : %s", Description);
    Line(show_key, "\nKey Name  : %s", Key_Name);
    // Get_Var runs the request only on IDOK, so a box that cannot be shown (0) counts as a cancel.
    return MessageBox(hWnd1, outdata, "Run Variation", MB_OKCANCEL | MB_ICONQUESTION);
}
