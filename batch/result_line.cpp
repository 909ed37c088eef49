// result_line.cpp: the result line of a request variation.
#include "batch/log_line.h"
#include "batch/result_log.h"

#include "state/command_table.h"
#include "state/request_state.h"

#include <cstring>

namespace {

// A null text counts as empty, and the scan stops at cap, so an array filled without a terminator
// is not read past its end.
size_t Bounded_Length(const char *text, size_t cap) {
    return text == nullptr ? 0 : strnlen(text, cap);
}

void Receive_Result() {
    LogLine line;
    line.Format("RC = %i * RecLen = %lu * Sender = ", DQ_RC,
                static_cast<uint32_t>(lplRecLength != nullptr ? *lplRecLength : 0));
    // The sender information is 36 bytes of fixed-width fields, no text.
    if (lpachSenderInfo != nullptr) {
        line.Bytes(lpachSenderInfo, SENDER_INFO_SIZE);
    }
    line.Format(" * FrmKey = ");
    line.Bytes(lpszRecKey_Name, Bounded_Length(lpszRecKey_Name, REC_KEY_SIZE));
    line.Format(" * \r\n");
    // Passes the built length, not a strlen, because the sender bytes may hold NULs that would cut
    // the line short.
    Append_To_Log(lpfiledata, line.length, "OPEN");

    // The received data, raw, then the closing star line.
    DWORD count = lplRecLength != nullptr ? *lplRecLength : 0;
    // RecLen above keeps the reported length, which can exceed the buffer: 600 with a buf_size of
    // 512 logs 512 bytes.
    if (Buf == nullptr) {
        count = 0;
    } else if (count > buf_size) {
        count = buf_size;
    }
    // False means the log could not be reopened; stopping here avoids a second error box for the
    // star line.
    if (!Append_To_Log(Buf, count, "REOPEN")) {
        return;
    }
    out_text("*\r\n");
}

} // namespace

void out_parms(int16_t code) {
    LogLine line;
    const Command *c = code > 0 ? Find_Command(static_cast<WORD>(code)) : nullptr;
    switch (c != nullptr ? c->result : Result::ReturnCode) {
    case Result::Received: Receive_Result(); return;
    case Result::Query:
        line.Format("RC = %i * MaxLen = %lu * Seq = %i * Force = %i * Sendid = %i * KeyLen = %i * "
                    "KeyTxt = ",
                    DQ_RC, static_cast<uint32_t>(MaxLength), Sequence, Force, SendId, KeyLength);
        line.Bytes(Description, Bounded_Length(Description, DESCRIPTION_SIZE));
        line.Format(" * \r\n");
        break;
    case Result::Message: {
        line.Format("RC = %i * MsgLen = %i * MsgTxt = ", DQ_RC, MsgLength);
        size_t n = MsgLength > 0 ? static_cast<size_t>(MsgLength) : 0;
        line.Bytes(msgd, n < MSGD_SIZE ? n : MSGD_SIZE);
        line.Format(" *\r\n");
        break;
    }
    default: line.Format("RC = %i \r\n", DQ_RC); break;
    }
    Append_To_Log(lpfiledata, line.length, "OPEN");
}
