// wake_probe.h: how soon a receive waiting in another process wakes after a
// send returns, and what the waiting costs that process in CPU time.
#pragma once

struct WakeFigures {
    double idleSeconds = 0, idleCpuMs = 0;          // an idle wait of 2 seconds and its CPU time
    double afterReturnUs = 0, afterReturnP90Us = 0; // from the send's return to the wake
    double afterCallUs = 0;                         // from the send's call to the wake
    double cpuUs = 0;                               // CPU time of one wait and wake
};

// Creates the queue on the system, then measures `samples` wakes of a
// receive waiting forever in a child process. False when a request fails.
bool measureWake(const char *system, const char *queue, int samples, WakeFigures &out);
