// run_results.h: what tarnel-batch keeps of a run, line by line: the lines
// it could not read and the outcome of each variation, for its exit status
// (--fail-on-error) and its summaries.
#pragma once

#include <cstdint>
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
    int64_t nanoseconds = 0;
};

// Starts keeping the lines and requests of the run (Batch_Line_Hook and
// Batch_Request_Hook).
void Start_Run_Results();
const std::vector<LineFault> &Line_Faults();
const std::vector<VariationResult> &Variations();
// Whether a variation failed: a request returned a code other than 0.
bool Any_Variation_Failed();
// Writes a line on `out` for each line that could not be read.
void Write_Line_Faults(std::FILE *out);
