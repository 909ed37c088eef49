// record_file.cpp: the record file of tarnel --record. Every request is
// appended at once (reopen, write at the end, close), so the file holds each
// request run so far, whatever becomes of the program.
#include "batch/record.h"

#include "batch/log_time.h"
#include "batch/reader.h"

#include <cerrno>
#include <cstdio>
#include <string>

namespace {

struct Recording {
    bool on = false;
    std::string name; // for the messages
    OFSTRUCT of{};
    int count = 0;     // requests recorded
    int64_t bytes = 0; // written to the file
};

Recording &The_Recording() {
    static Recording *r = new Recording;
    return *r;
}

// Writes all of `text` at the end of the file; false when that fails.
bool Append(Recording &r, const std::string &text, UINT mode) {
    const HFILE hf = OpenFile(mode == OF_CREATE ? r.name.c_str() : nullptr, &r.of, mode | OF_WRITE);
    if (hf == HFILE_ERROR) {
        return false;
    }
    _llseek(hf, 0, FILE_END);
    const long n = _hwrite(hf, text.data(), static_cast<long>(text.size()));
    const bool closed = _lclose(hf) != HFILE_ERROR;
    r.bytes += n > 0 ? n : 0;
    return n == static_cast<long>(text.size()) && closed;
}

} // namespace

BOOL Start_Recording(LPCSTR fileName) {
    Recording &r = The_Recording();
    r = Recording{};
    r.name = fileName;
    char date[64], clock[64];
    Take_Log_Time();
    Format_Log_Date(date, sizeof date);
    Format_Log_Time(clock, sizeof clock);
    const std::string header = "|" + std::string(16, ' ') + "|" + std::string(11, ' ') +
                               "|Tarnel session recorded " + date + " " + clock + "|\r\n";
    if (!Append(r, header, OF_CREATE)) {
        return FALSE;
    }
    r.on = true;
    return TRUE;
}

void Stop_Recording() {
    The_Recording().on = false;
}

void Record_Request(int16_t code, int16_t rc) {
    Recording &r = The_Recording();
    // Data queue requests only (1 to 18, 22 to 24); the DDE commands are not.
    const bool dataQueue = (code >= 1 && code <= 18) || (code >= 22 && code <= 24);
    if (!r.on || !dataQueue) {
        return;
    }
    ++r.count;
    std::string lines = Recorded_Variation(code, rc, r.count);
    // A batch run reads a file of at most MAX_BATCH_FILE_SIZE bytes: the
    // recording ends, saying so, before the file would grow past that.
    const std::string full = "|" + std::string(16, ' ') + "|" + std::string(11, ' ') +
                             "|Recording ended: a batch run reads no more than this|\r\n";
    if (r.bytes + static_cast<int64_t>(lines.size() + full.size()) > MAX_BATCH_FILE_SIZE) {
        lines = full;
        r.on = false;
    }
    if (!Append(r, lines, OF_REOPEN)) {
        std::fprintf(stderr, "tarnel: request REC%04d could not be written to the record file %s\n",
                     r.count, r.name.c_str());
    }
}
