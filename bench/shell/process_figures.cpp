// process_figures.cpp: the monotonic clock and this process's resident memory.
#include "bench/shell/process_figures.h"

#include <cstdio>
#include <cstring>
#include <ctime>

// Two independent readings with no shared state: one folds clock seconds into nanoseconds, the
// other scans a proc text file.
long long Monotonic_Ns() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (long long)ts.tv_sec * 1000000000LL + ts.tv_nsec;
}

long Resident_KiB() {
    FILE *f = std::fopen("/proc/self/status", "r");
    if (!f)
        return -1;
    char line[256];
    long kib = -1;
    while (std::fgets(line, sizeof line, f)) {
        if (std::strncmp(line, "VmRSS:", 6) == 0) {
            // %ld skips the blanks after the label, so "VmRSS:   5120 kB" gives 5120; with no
            // number there, kib stays -1.
            std::sscanf(line + 6, "%ld", &kib);
            break;
        }
    }
    std::fclose(f);
    return kib;
}
