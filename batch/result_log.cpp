// result_log.cpp: creating the result log and appending to it.
#include "batch/result_log.h"

#include "batch/batch.h"
#include "batch/file_error.h"
#include "batch/log_line.h"
#include "batch/log_time.h"
#include "state/request_state.h"

#include <cerrno>
#include <cstring>
#include <string>

namespace {

// The system's error of the first step of the log that failed since the
// log was created; 0 while the log holds everything written to it.
int logFailure = 0;

void Note_Failure() {
    if (logFailure == 0) {
        logFailure = errno != 0 ? errno : EIO;
    }
}

// The message box of a failed step, with the failure noted.
void Log_Error(LPCSTR step) {
    Note_Failure();
    File_Error(step);
}

// Writes all of `count` bytes, in pieces of at most 65,534: the 16-bit
// write's count of 65,535 would read as HFILE_ERROR.
void Write_Bytes(HFILE hf, const char *bytes, size_t count) {
    while (count > 0) {
        const UINT chunk = count > 0xFFFE ? 0xFFFE : static_cast<UINT>(count);
        errno = 0;
        const UINT n = _lwrite(hf, bytes, chunk);
        if (n == static_cast<UINT>(HFILE_ERROR) || n == 0) {
            // Not shown: the window's run goes on without a word.
            Note_Failure();
            return;
        }
        bytes += n;
        count -= n;
    }
}

// The log as a batch run holds it: open from Begin_Log_Run to End_Log_Run,
// with the lines appended since the last flush.
struct RunLog {
    bool open = false;
    std::string pending;
};

RunLog &Run_Log() {
    static RunLog *log = new RunLog;
    return *log;
}

} // namespace

bool Append_To_Log(const char *bytes, size_t count, LPCSTR openStep) {
    RunLog &run = Run_Log();
    if (run.open) {
        run.pending.append(bytes, count);
        if (run.pending.size() >= 65536) {
            Flush_Log();
        }
        return true;
    }
    Outfp = OpenFile(nullptr, &OutOfStruct, OF_REOPEN | OF_WRITE);
    if (Outfp == HFILE_ERROR) {
        Log_Error(openStep);
        return false;
    }
    _llseek(Outfp, 0, FILE_END);
    Write_Bytes(Outfp, bytes, count);
    if (_lclose(Outfp) == HFILE_ERROR) {
        Log_Error("CLOSE");
    }
    return true;
}

void Begin_Log_Run() {
    RunLog &run = Run_Log();
    if (run.open) {
        return;
    }
    Outfp = OpenFile(nullptr, &OutOfStruct, OF_REOPEN | OF_WRITE);
    if (Outfp == HFILE_ERROR) {
        // Each append then reopens the log and reports its own failure.
        return;
    }
    _llseek(Outfp, 0, FILE_END);
    run.open = true;
    run.pending.clear();
}

void Flush_Log() {
    RunLog &run = Run_Log();
    if (run.open && !run.pending.empty()) {
        Write_Bytes(Outfp, run.pending.data(), run.pending.size());
        run.pending.clear();
    }
}

int16_t Batch_Box(LPCSTR text, LPCSTR caption, UINT style) {
    Flush_Log();
    if (Batch_Before_Box != nullptr) {
        Batch_Before_Box();
    }
    return MessageBox(hWnd1, text, caption, style);
}

void End_Log_Run() {
    RunLog &run = Run_Log();
    if (!run.open) {
        return;
    }
    Flush_Log();
    run.open = false;
    if (_lclose(Outfp) == HFILE_ERROR) {
        Log_Error("CLOSE");
    }
}

int Log_Failure() {
    return logFailure;
}

int16_t Create_Output_File() {
    logFailure = 0;
    Outfp = OpenFile(Output_File, &OutOfStruct, OF_CREATE | OF_WRITE);
    if (Outfp == HFILE_ERROR) {
        Log_Error("OPEN");
        return 0;
    }
    Take_Log_Time();
    Format_Log_Date(wdata, WDATA_SIZE);
    wsprintf(filedata, "\r\n%s\r\n", w);
    Write_Bytes(Outfp, lpfiledata, static_cast<size_t>(lstrlen(lpfiledata)));
    if (_lclose(Outfp) == HFILE_ERROR) {
        Log_Error("CLOSE");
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
