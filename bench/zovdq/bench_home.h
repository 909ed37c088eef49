// bench_home.h: a private data directory for a benchmark run, and its clocks.
#pragma once

#include <cstdint>
#include <string>

// Makes a temporary directory (under $ZOVDQ_BENCH_DIR, else /var/tmp), points
// XDG_DATA_HOME and XDG_CONFIG_HOME into it and returns it.
std::string makeBenchHome();

// Removes it again.
void removeBenchHome(const std::string &home);

// The monotonic clock, and this process's CPU time (user and system), in ns.
int64_t nowNs();
int64_t cpuNs();
