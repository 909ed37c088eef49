// record_lines.h: the lines of the record file (tarnel --record), as the
// batch reader takes them. Used by the record file (record_file.cpp).
#pragma once

#include "platform/win16.h"

#include <string>

// "REC0042" for 42.
std::string Record_Id(int number);
// What a line calls request `code`: its dialog's caption ("Cancel Request").
std::string Request_Name(int16_t code);
// The lines of request `code` with return code `rc` as the request state and
// the current buffer hold it, with the id `id`. `runs` is set when a batch
// run runs them; otherwise they are one line that runs nothing and says why
// ("Not recorded: NAME, RC = rc", then why).
std::string Variation_Lines(int16_t code, int16_t rc, const std::string &id, bool &runs);
// A line that runs nothing: "Not recorded: NAME, RC = rc", then `why`.
std::string Not_Recorded(const std::string &id, const std::string &name, int16_t rc,
                         const std::string &why);
// A line that runs nothing, for a step that is no request: its comment, then
// `text` (a line end or the byte 255 in it becomes '?').
std::string Step_Line(const std::string &id, const std::string &comment, const std::string &text);
