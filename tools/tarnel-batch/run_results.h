// run_results.h: what tarnel-batch keeps of a run, line by line: the lines
// it could not read and the outcome of each variation, for its exit status
// (--fail-on-error) and its summaries.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// A line that a run could not read as a variation or a control command.
struct LineFault {
    int line = 0;       // its line number in the batch file, from 1
    std::string testid; // as read (UTF-8)
    std::string reason;
};

// A request that a run made.
struct VariationResult {
    int line = 0; // 0 for a single variation
    std::string testid, command;
    int16_t rc = 0;
    int16_t expected = 0; // "RC = N" in the line's comment, else 0
    int64_t nanoseconds = 0;
    std::string message; // the host's message, for a variation that failed (UTF-8)
    bool passed() const { return rc == expected; }
};

// The return code that a comment states it expects: the first "RC = N"
// in it (blanks around '=' optional, N a signed 16-bit number, "RC" not
// part of a longer word), as the recorder writes its comments ("Send to
// Data Queue, RC = 0"); 0 when it states none.
int16_t Expected_Rc(const char *comment);

struct BatchLine;
// Why a run cannot read the line (see --fail-on-error), or "" when it can.
std::string Line_Fault_Of(const BatchLine &line);
// The line's test id (UTF-8); blank when the line ends inside its id
// columns, so that what was read as its id came from the next line too.
std::string Test_Id_Of(const BatchLine &line);
// The line number of a line that starts at `offset` of the input, from 1.
int Line_Number_Of(int32_t offset);

// Starts keeping the lines and requests of the run (Batch_Line_Hook and
// Batch_Request_Hook).
void Start_Run_Results();
const std::vector<LineFault> &Line_Faults();
const std::vector<VariationResult> &Variations();
// Whether a variation failed: its request returned another code than the
// one its comment expects.
bool Any_Variation_Failed();
// Writes a line on `out` for each line that could not be read.
void Write_Line_Faults(std::FILE *out);
// Writes "FAILED RCV0004: RC = 26, expected 0" on `out` for each variation
// that failed (named "line N" when its test id is blank).
void Write_Failed_Variations(std::FILE *out);
// The name of a variation in the summaries and reports: its test id, or
// "line N" when that is blank.
std::string Variation_Name(const VariationResult &v);
