// result_log.h: the result log of a batch run.
//
// The log is created at the start of a run with a date line; every later
// append reopens it by the path the create recorded, writes at its end and
// closes it again, so nothing stays open between lines.
#pragma once

#include "platform/win16.h"

// Creates (empties) Output_File and writes the date line; 1 on success, 0
// after an open or close failure (reported in a message box).
int16_t Create_Output_File();
// The two header lines of a request variation.
void out_header(LPCSTR varid, LPCSTR command);
// Appends a NUL-terminated text.
void out_text(LPCSTR lpoutdata);
// Appends the result line of command code `code` (and a receive's data).
void out_parms(int16_t code);
