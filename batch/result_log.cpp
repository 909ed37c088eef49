// result_log.cpp: creating the result log and appending to it.
#include "batch/result_log.h"

#include "batch/log_line.h"
#include "batch/log_time.h"
#include "shell/request_state.h"

#include <cstring>

void LogLine::Bytes(const char *bytes, size_t count) {
    const size_t room = FILEDATA_SIZE - 1 - length;
    const size_t n = count < room ? count : room;
    if (n > 0) {
        std::memcpy(lpfiledata + length, bytes, n);
    }
    length += n;
    lpfiledata[length] = '\0';
}

namespace {

void File_Error(LPCSTR step) {
    MessageBox(hWnd1, "File processing error.", step, MB_ICONERROR);
}

// Writes all of `count` bytes (the 16-bit write takes at most 65,535 at once).
void Write_Bytes(HFILE hf, const char *bytes, size_t count) {
    while (count > 0) {
        const UINT chunk = count > 0xFFFE ? 0xFFFE : static_cast<UINT>(count);
        const UINT n = _lwrite(hf, bytes, chunk);
        if (n == static_cast<UINT>(HFILE_ERROR) || n == 0) {
            return;
        }
        bytes += n;
        count -= n;
    }
}

} // namespace

bool Append_To_Log(const char *bytes, size_t count, LPCSTR openStep) {
    Outfp = OpenFile(nullptr, &OutOfStruct, OF_REOPEN | OF_WRITE);
    if (Outfp == HFILE_ERROR) {
        File_Error(openStep);
        return false;
    }
    _llseek(Outfp, 0, FILE_END);
    Write_Bytes(Outfp, bytes, count);
    if (_lclose(Outfp) == HFILE_ERROR) {
        File_Error("CLOSE");
    }
    return true;
}

int16_t Create_Output_File() {
    Outfp = OpenFile(Output_File, &OutOfStruct, OF_CREATE | OF_WRITE);
    if (Outfp == HFILE_ERROR) {
        File_Error("OPEN");
        return 0;
    }
    Take_Log_Time();
    Format_Log_Date(wdata, WDATA_SIZE);
    wsprintf(filedata, "\r\n%s\r\n", w);
    Write_Bytes(Outfp, lpfiledata, static_cast<size_t>(lstrlen(lpfiledata)));
    if (_lclose(Outfp) == HFILE_ERROR) {
        File_Error("CLOSE");
        return 0;
    }
    return 1;
}

void out_text(LPCSTR lpoutdata) {
    Append_To_Log(lpoutdata, std::strlen(lpoutdata), "OPEN");
}

void out_header(LPCSTR varid, LPCSTR command) {
    Take_Log_Time();
    Format_Log_Time(wdata, WDATA_SIZE);
    wsprintf(filedata, "Test ID : %-16s * Command : %-11s * Time : %s\r\nComment : %s\r\n", varid,
             command, w, comment);
    out_text(lpfiledata);
}
