// log_line.h: composing one line of the result log in filedata.
//
// A line is built from formatted pieces and raw bytes (fields that are not
// NUL-terminated texts are written as they stand) and always stays within
// filedata.
#pragma once

#include "platform/win16.h"
#include "state/request_state.h"

#include <cstddef>
#include <cstring>

struct LogLine {
    size_t length = 0;

    LogLine() { lpfiledata[0] = '\0'; }
    // Appends a formatted piece (wsprintf conversions).
    void Format(LPCSTR format, auto... args) {
        if (length + 1 < FILEDATA_SIZE) {
            length += static_cast<size_t>(
                wsprintf_n(lpfiledata + length, FILEDATA_SIZE - length, format, args...));
        }
    }
    // Appends `count` raw bytes, as many as fit.
    void Bytes(const char *bytes, size_t count) {
        const size_t room = FILEDATA_SIZE - 1 - length;
        const size_t n = count < room ? count : room;
        if (n > 0) {
            std::memcpy(lpfiledata + length, bytes, n);
        }
        length += n;
        lpfiledata[length] = '\0';
    }
};

// Appends `count` bytes to the log (reopen, seek to the end, write, close).
// The caption of a failed reopen is `openStep`; returns false when the
// reopen failed.
bool Append_To_Log(const char *bytes, size_t count, LPCSTR openStep);
