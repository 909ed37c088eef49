// run_stats.h: the statistics of tarnel-batch --stats, from the requests that
// run_results keeps.
#pragma once

#include <cstdio>

// Writes, per command keyword in the order first run, the count of requests,
// how many failed (returned another code than their comment expects, 0
// when it states none) and their time per request (p50, p99, max), then the
// run's total: requests, failures, the requests' time and the run's time.
void Write_Run_Stats(std::FILE *out, double runSeconds);
