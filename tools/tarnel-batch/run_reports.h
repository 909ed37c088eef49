// run_reports.h: the reports of a run for a CI system: JUnit XML (--junit)
// and JSON (--json), from what run_results kept.
#pragma once

#include <cstdio>
#include <string>

struct RunReport {
    std::string batchFile; // as given on the command line (UTF-8)
    double seconds = 0;    // the run's time
    std::string started;   // its start, local time, "2027-01-02T07:19:25"
};

// One testsuite named for the batch file, one testcase per variation that
// ran (name: its test id; classname: its command; time: the request's), with
// a failure (type "RC", the actual and expected code, the host's message)
// for each that got another code than it expects, and one testcase with an
// error for each line that could not be read. False when it could not all
// be written.
bool Write_Junit(std::FILE *out, const RunReport &report);
// The same as one JSON object: "batch_file", "tests", "failures", "errors",
// "time", "variations" (line, test_id, command, rc, expected, passed, time,
// message) and "unreadable_lines" (line, test_id, reason).
bool Write_Json(std::FILE *out, const RunReport &report);
