// batch.h: batch runs and single variations.
#pragma once

#include "platform/win16.h"

// Runs the batch file Open_Name and writes the result log Output_File. A log
// that names the batch file (by any name) is refused with a box, before
// either file is opened.
void Execute_Batch();
// Looks up the variation Variation in Open_Name, shows it and runs it on OK.
void Get_Var();
// Shows the Run Variation box; returns IDOK or IDCANCEL (0 if it cannot be shown).
int16_t DisplayParams(int16_t code, LPSTR cmd, LPSTR tstid);

// How the last Execute_Batch or Get_Var ended, for callers that report it
// (the console tool's exit status); the program itself does not look at it.
enum BatchStatus : int16_t {
    BATCH_RAN = 0,          // the run or the lookup reached its end
    BATCH_NOT_LOADED = 1,   // the batch file could not be loaded
    BATCH_NO_LOG = 2,       // the result log could not be created
    BATCH_LOG_IS_BATCH = 3, // the result log named the batch file: nothing ran, no file touched
    BATCH_NO_VARIATION = 4, // Get_Var found no line of that test id (its box said so)
};
extern int16_t Batch_Status;

// Called by Execute_Batch after each line it has handled, with the number of
// characters read so far, the length of the input and the line's test id.
// Null (the default) in the program; the console tool sets it to show progress.
using BatchProgressHook = void (*)(int32_t charsRead, int32_t inputLength, LPCSTR testid);
extern BatchProgressHook Batch_Progress_Hook;
// Called after each request that a batch run or a single variation ran, with
// its command code, its keyword as read, its return code and the time the
// request took (Run_Command alone, in nanoseconds). Null (the default) in the
// program; the console tool sets it for its statistics and its exit status.
// The comment of the request's line stands in `comment` while it is called.
using BatchRequestHook = void (*)(int16_t code, LPCSTR command, LPCSTR testid, int16_t rc,
                                  int64_t nanoseconds);
extern BatchRequestHook Batch_Request_Hook;
// Runs the request of command code `code` (read with keyword `command` on
// the line of test id `testid`) and reports it to Batch_Request_Hook;
// returns its return code.
int16_t Run_Batch_Request(int16_t code, LPCSTR command, LPCSTR testid);

// A line as Execute_Batch (or Check_Batch) read it, for Batch_Line_Hook.
struct BatchLine {
    int32_t start;    // where the line starts in the input block (InFileBuf)
    int32_t left;     // how many characters the reader still had from there (a RESET
                      // rewinds the position, not the count)
    int32_t fieldEnd; // where its reading stopped, before the rest of the line is skipped
    LPCSTR testid;
    LPCSTR command;
    int16_t code; // the command's code (0: an invalid command)
    bool skipped; // passed over (after SKIPON): only its id and command were read
};
// Called by Execute_Batch for each line it reads, once its fields are read
// and before its request runs (its comment in `comment`, its parameters in
// the request state). Null (the default) in the program; the console tool
// sets it to find the lines that a run cannot read.
using BatchLineHook = void (*)(const BatchLine &line);
extern BatchLineHook Batch_Line_Hook;
// Reads Open_Name as Execute_Batch does, line by line with the control
// commands that steer the reading (SKIPON, SKIPOFF, RESET, STOP), for
// Batch_Line_Hook alone: it runs no request, writes no log and shows no box
// but the load's. Sets Batch_Status.
void Check_Batch();
// Check_Batch on the input already loaded (Read_Input_File or
// Load_Input_Block), which it leaves loaded.
void Check_Input();
// Called just before a batch run shows a message box (null by default), so
// that the console tool can clear its progress line first.
extern void (*Batch_Before_Box)();
