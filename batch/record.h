// record.h: recording the requests of a session as a batch file
// (tarnel --record FILE), so that a batch run replays the session.
//
// Each request becomes one variation in the batch file format the reader
// takes, with the parameters the dialog stored: ids REC0001, REC0002, ...,
// the command's keyword, a comment naming the request and its return code,
// then its parameter fields. The requests that Get Variation and a batch run
// make are recorded as those from the menu; a batch run is preceded by a
// line that names its file. Send and put data is the line's last field and
// goes on over data lines of at most 64 bytes. Each line picks a delimiter
// that none of its texts holds ('|' when it can); a text that is meant to be
// empty is written as one NUL byte, which the reader skips. Lines end in CR
// LF.
//
// A request that a batch line cannot give exactly is written as a line with
// the same id, a blank command column (no action) and the comment "Not
// recorded: ..." saying why, for example: no batch keyword (Receive
// Previous Request Keyed, Cancel Request, Functional Level); send data
// longer than a batch run's buffer takes (511 bytes) or holding a NUL, a
// line feed or the byte 255; a queue name over 32 characters or a key over
// 257; a search order with blanks; a receive whose "Buffer Length" would
// have changed its outcome in a batch run, which always receives with the
// room of the whole buffer. Adjust buffer and Switch buffers, which no batch
// command does, are such lines too. A request whose outcome depends on what
// such a step did (its pending request, its queue's entries, the system's
// conversion mode, last message or a put's deferred error, or the buffer
// its request fills: record_deps.h) is not recorded either, and says
// "depends on NAME (RECnnnn)"; so every line that the replay runs gets the
// return code the session got. A recording that reaches the size of batch
// file that a run reads ends with a comment line saying so.
#pragma once

#include "platform/win16.h"

#include <string>

// Creates (empties) the record file `fileName` and writes its first line, a
// comment; FALSE when it cannot be created (errno says why).
BOOL Start_Recording(LPCSTR fileName);
// Ends the recording; the file stays as written.
void Stop_Recording();
// Appends data queue request `code` (1 to 18, 22 to 24), just run from the
// menu, by Get Variation or by a batch run with return code `rc`, as the
// next variation; nothing for another code or when no recording is on. A
// failed write is reported on standard error; the program goes on.
void Record_Request(int16_t code, int16_t rc);
// Appends the line of a switch to the buffer that is now current.
void Record_Buffer_Switch();
// Appends the line of a resize of the current buffer to buf_size, which
// ended `ended` pending receive requests (-1: an unknown number).
void Record_Buffer_Resize(int16_t ended);
// Appends the line that names the batch file of a run, before its requests.
void Record_Batch_Run(LPCSTR batchFile);

// The lines that record request `code` with return code `rc` as the request
// state and the current buffer hold it, with the id "REC" and `number`.
std::string Recorded_Variation(int16_t code, int16_t rc, int number);
