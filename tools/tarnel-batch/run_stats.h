// run_stats.h: what tarnel-batch counts of the requests of a run: the
// statistics of --stats and whether any request failed (--fail-on-error).
#pragma once

#include <cstdio>

// Starts counting the requests of the run (Batch_Request_Hook).
void Start_Run_Stats();
// Whether a request counted since the start returned a code other than 0.
bool Any_Request_Failed();
// Writes, per command keyword in the order first run, the count of requests,
// how many failed and their time per request (p50, p99, max), then the
// run's total: requests, failures, the requests' time and the run's time.
void Write_Run_Stats(std::FILE *out, double runSeconds);
