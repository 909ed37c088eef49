// execute_batch.cpp: the batch run.
#include "batch/batch.h"

#include "batch/commands.h"
#include "batch/reader.h"
#include "batch/record.h"
#include "batch/result_log.h"
#include "platform/kernel/file_paths.h"
#include "requests/requests.h"
#include "state/command_table.h"
#include "state/request_state.h"

int16_t Batch_Status = BATCH_RAN;
BatchProgressHook Batch_Progress_Hook = nullptr;
BatchLineHook Batch_Line_Hook = nullptr;

namespace {

int16_t SKIP = 0;
int16_t CONTINUE = 1;

// Carries out a control command; returns true when it rewound the input,
// so that the rest of the line must not be skipped (that would skip the
// file's first line instead).
bool Control_Command(int16_t cmd_code) {
    switch (cmd_code) {
    case BATCH_SPACE: out_text("\r\n"); break;
    case BATCH_STOP: CONTINUE = 0; break;
    // Char_Count is not set back, so a RESET cannot loop for ever: handled after 200 characters of
    // a 300-character input, it leaves 100 more to read, from the start.
    case BATCH_RESET: Rewind_Input(); return true;
    case BATCH_SKIPON: SKIP = 1; break;
    case BATCH_SKIPOFF: SKIP = 0; break;
    case BATCH_PAUSE:
    case BATCH_WAIT: Batch_Box("You've reached a PAUSE in batch file", "Pause", MB_OK); break;
    default: break;
    }
    return false;
}

int32_t Position() {
    return InFilePos != nullptr ? static_cast<int32_t>(InFilePos - InFileBuf) : 0;
}

// Tells Batch_Line_Hook of a line read that started at `start` with `left`
// characters still to read; a "line" that starts at the end of the input
// holds nothing and is none.
void Report_Line(int32_t start, int32_t left, LPCSTR testid, LPCSTR command, int16_t cmd_code,
                 bool skipped) {
    if (Batch_Line_Hook != nullptr && left > 0) {
        Batch_Line_Hook(BatchLine{start, left, Position(), testid, command, cmd_code, skipped});
    }
}

// The control commands that decide which lines are read (SPACE, PAUSE and
// WAIT only write or show).
bool Steers_Reading(int16_t cmd_code) {
    return cmd_code == BATCH_STOP || cmd_code == BATCH_RESET || cmd_code == BATCH_SKIPON ||
           cmd_code == BATCH_SKIPOFF;
}

// Runs the lines; a check (`check`) reads them the same way, with the
// control commands that steer the reading, and runs, logs and shows nothing.
void Run_Lines(bool check) {
    char testid[TESTID_SIZE];
    char command[COMMAND_SIZE];
    char tc;
    do {
        const int32_t start = Position(), left = InFileLen - Char_Count;
        get_id(testid, &tc);
        get_cmd(command);
        const int16_t cmd_code = parse_cmd(command);
        bool rewound = false;
        if (!SKIP || cmd_code == BATCH_SKIPOFF) {
            get_comment();
            if (cmd_code >= CMD_CREATE && cmd_code <= CMD_STOP) {
                get_parms(cmd_code);
                Report_Line(start, left, testid, command, cmd_code, false);
                if (!check) {
                    out_header(testid, command);
                    Flush_Log();
                    DQ_RC = Run_Batch_Request(cmd_code, command, testid);
                    Record_Request(cmd_code, DQ_RC);
                    out_parms(cmd_code);
                }
            } else if (cmd_code == BATCH_INVALID) {
                Report_Line(start, left, testid, command, cmd_code, false);
                if (!check) {
                    wsprintf(outputdata, "Invalid command detected : %s", command);
                    Batch_Box(outputdata, nullptr, MB_ICONERROR);
                }
            } else {
                Report_Line(start, left, testid, command, cmd_code, false);
                if (!check || Steers_Reading(cmd_code)) {
                    rewound = Control_Command(cmd_code);
                }
            }
        } else {
            Report_Line(start, left, testid, command, cmd_code, true);
        }
        if (!rewound) {
            tc = Skip_Line(tc);
        }
        if (Batch_Progress_Hook != nullptr) {
            Batch_Progress_Hook(Char_Count, InFileLen, testid);
        }
    } while (tc != END_MARK && CONTINUE);
}

} // namespace

void Execute_Batch() {
    CONTINUE = 1;
    SKIP = 0;
    const HCURSOR hCursor = LoadCursor(0, IDC_WAIT);
    const HCURSOR hOldCursor = SetCursor(hCursor);
    ShowCursor(TRUE);

    if (win16::SameFile(Open_Name, Output_File)) {
        // Creating the log would empty the batch file before it is read.
        Batch_Box("File processing error.\nThe result log would replace the batch file.", "OPEN",
                  MB_ICONERROR);
        Batch_Status = BATCH_LOG_IS_BATCH;
    } else if (!Read_Input_File()) {
        Batch_Status = BATCH_NOT_LOADED;
    } else if (!Create_Output_File()) {
        Batch_Status = BATCH_NO_LOG;
    } else {
        Batch_Status = BATCH_RAN;
        Begin_Log_Run();
        Run_Lines(false);
        End_Log_Run();
    }

    ShowCursor(FALSE);
    SetCursor(hOldCursor);
}

void Check_Batch() {
    if (!Read_Input_File()) {
        Batch_Status = BATCH_NOT_LOADED;
        return;
    }
    Check_Input();
}

void Check_Input() {
    CONTINUE = 1;
    SKIP = 0;
    Batch_Status = BATCH_RAN;
    Run_Lines(true);
}
