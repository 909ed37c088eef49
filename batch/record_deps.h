// record_deps.h: what a recorded line depends on that the replay may not
// have as the session had it.
//
// The replay of a recording runs on a fresh host, with one buffer of 512
// bytes, and only the lines that have a command. A step of the session that
// no line replays (a request written "Not recorded", Adjust buffer, Switch
// buffers) can leave a part of the host or of the conversation otherwise
// than the replay has it: a queue's entries, its pending receive request,
// the system's conversion mode, its last message, a put's deferred error, or
// the buffer that a pending request completes into. Such a part is marked
// with the step; a request that reads a marked part is itself left out,
// saying on which step it depends, and marks what it changes in turn. A
// request that the replay runs, and that sets a part whatever it held (the
// last message, a stop's mode and requests), clears its mark.
//
// Used by the record file (record_file.cpp) only.
#pragma once

#include "platform/win16.h"

#include <optional>
#include <string>

// A line of the record file: its id and what it names.
struct RecordedStep {
    std::string id;   // "REC0003"
    std::string name; // "Cancel Request"
};

// Forgets every mark: a recording starts.
void Reset_Record_Marks();
// The step on whose part request `code` (as the request state and the current
// buffer hold it, just run with return code `rc`) depends, if any.
std::optional<RecordedStep> Unreplayed_Dependency(int16_t code, int16_t rc);
// Takes note of what request `code` did: `replayed` says whether the replay
// runs its line.
void Note_Request(int16_t code, int16_t rc, bool replayed, const RecordedStep &step);
// Takes note of a switch to the buffer that is now current.
void Note_Buffers_Switched(const RecordedStep &step);
// Takes note of a resize of the current buffer that ended `ended` of the
// receive requests that would complete into it (-1: an unknown number).
void Note_Buffer_Requests_Ended(int16_t ended, const RecordedStep &step);
