// process_figures.h: what a start-up child reports of itself: the monotonic
// clock, which its parent shares, and its resident memory.
#pragma once

// CLOCK_MONOTONIC in nanoseconds (the clock of std::chrono::steady_clock).
long long Monotonic_Ns();

// VmRSS of this process in KiB, from /proc/self/status; -1 if unknown.
long Resident_KiB();
