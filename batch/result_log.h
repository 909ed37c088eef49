// result_log.h: the result log of a batch run.
//
// The log is created at the start of a run with a date line. Outside a run
// every append reopens it by the path the create recorded, writes at its end
// and closes it again. A batch run keeps it open from Begin_Log_Run to
// End_Log_Run instead, since reopening it for every line would cost more
// than the requests themselves; the run flushes what it appended before each
// request and each message box, so the file then holds every line written
// so far, and nothing stays open when the run ends.
#pragma once

#include "platform/win16.h"

// Creates (empties) Output_File and writes the date line; 1 on success, 0
// after an open or close failure (reported in a message box).
int16_t Create_Output_File();
// The system's error (errno) of the first open, write or close of the log
// that failed since Create_Output_File, or 0 when the log holds everything
// written to it. Failed opens and closes have shown their box; a short
// write is not shown to the window's user.
int Log_Failure();
// The two header lines of a request variation.
void out_header(LPCSTR varid, LPCSTR command);
// Appends a NUL-terminated text.
void out_text(LPCSTR lpoutdata);
// Appends the result line of command code `code` (and a receive's data).
void out_parms(int16_t code);

// Opens the log for a batch run; without it (the reopen failed) every append
// reopens the log as outside a run.
void Begin_Log_Run();
// Writes the lines appended since the last flush.
void Flush_Log();
// Flushes and closes the log of a batch run ("CLOSE" box on failure).
void End_Log_Run();

// Shows a message box of a batch run: the log is flushed first, so that it
// holds every line written so far while the box is open.
int16_t Batch_Box(LPCSTR text, LPCSTR caption, UINT style);
