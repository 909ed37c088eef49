// record_file.cpp: the record file of tarnel --record. Every request is
// appended at once (reopen, write at the end, close), so the file holds each
// request run so far, whatever becomes of the program.
#include "batch/record.h"

#include "batch/log_time.h"
#include "batch/reader.h"
#include "batch/record_deps.h"
#include "batch/record_lines.h"
#include "state/command_table.h"
#include "state/request_state.h"

#include <cerrno>
#include <cstdio>
#include <string>

namespace {

struct Recording {
    bool on = false;
    std::string name; // for the messages
    OFSTRUCT of{};
    int count = 0;     // lines recorded: requests and steps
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

// Appends `lines` as the next line of the recording; false when they are
// not in the file. A recording that reaches the size of batch file that a
// run reads ends, saying so, before the file would grow past that.
bool Append_Line(Recording &r, const std::string &lines) {
    const std::string full = "|" + std::string(16, ' ') + "|" + std::string(11, ' ') +
                             "|Recording ended: a batch run reads no more than this|\r\n";
    if (r.bytes + static_cast<int64_t>(lines.size() + full.size()) > MAX_BATCH_FILE_SIZE) {
        r.on = false;
        Append(r, full, OF_REOPEN);
        return false;
    }
    if (!Append(r, lines, OF_REOPEN)) {
        std::fprintf(stderr, "tarnel: REC%04d could not be written to the record file %s\n",
                     r.count, r.name.c_str());
        return false;
    }
    return true;
}

// The id and name of the next line, for a step that is no request.
RecordedStep Next_Step(Recording &r, const char *name) {
    ++r.count;
    return {Record_Id(r.count), name};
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
    Reset_Record_Marks();
    return TRUE;
}

void Stop_Recording() {
    The_Recording().on = false;
}

void Record_Request(int16_t code, int16_t rc) {
    Recording &r = The_Recording();
    // Data queue requests only (1 to 18, 22 to 24); the DDE commands are not.
    const bool dataQueue = Is_Request(static_cast<WORD>(code));
    if (!r.on || !dataQueue) {
        return;
    }
    ++r.count;
    const RecordedStep step{Record_Id(r.count), Request_Name(code)};
    bool runs = false;
    std::string lines;
    if (const std::optional<RecordedStep> on = Unreplayed_Dependency(code, rc)) {
        lines =
            Not_Recorded(step.id, step.name, rc, "depends on " + on->name + " (" + on->id + ")");
    } else {
        lines = Variation_Lines(code, rc, step.id, runs);
    }
    const bool written = Append_Line(r, lines);
    Note_Request(code, rc, runs && written, step);
}

void Record_Buffer_Switch() {
    Recording &r = The_Recording();
    if (!r.on) {
        return;
    }
    const RecordedStep step = Next_Step(r, "Switch buffers");
    Append_Line(r, Step_Line(step.id, "Not recorded: " + step.name,
                             "buffer " + std::to_string(wCurrentBuf) +
                                 " is current; no batch command runs this step"));
    Note_Buffers_Switched(step);
}

void Record_Buffer_Resize(int16_t ended) {
    Recording &r = The_Recording();
    if (!r.on) {
        return;
    }
    const RecordedStep step = Next_Step(r, "Adjust Buffer Size");
    std::string what =
        "buffer " + std::to_string(wCurrentBuf) + " has " + std::to_string(buf_size) + " bytes";
    if (ended < 0) {
        what += ", its pending receive requests may have ended";
    } else if (ended > 0) {
        what += ", " + std::to_string(ended) + " pending receive request" + (ended > 1 ? "s" : "") +
                " ended";
    }
    Append_Line(r, Step_Line(step.id, "Not recorded: " + step.name,
                             what + "; no batch command runs this step"));
    Note_Buffer_Requests_Ended(ended, step);
}

void Record_Batch_Run(LPCSTR batchFile) {
    Recording &r = The_Recording();
    if (!r.on) {
        return;
    }
    const RecordedStep step = Next_Step(r, "Execute Batch File");
    Append_Line(r, Step_Line(step.id, "Execute Batch File: the requests it ran follow",
                             std::string("the batch file ") + batchFile));
}
