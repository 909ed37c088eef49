// wake_bench: how soon a receive waiting in another process wakes after a
// send's commit, and what the waiting costs that process in CPU time, on the
// embedded store.
#include "bench/zovdq/bench_home.h"
#include "bench/zovdq/wake_probe.h"

#include <cstdio>

int main() {
    std::string home = makeBenchHome();
    WakeFigures w;
    if (!measureWake("BENCH", "W", 300, w)) {
        std::fprintf(stderr, "a request failed\n");
        return 1;
    }
    std::printf("idle wait: %.3f s of waiting cost %.3f ms of CPU\n", w.idleSeconds, w.idleCpuMs);
    std::printf("wake after the send returned: median %.1f us, 90%% %.1f us\n", w.afterReturnUs,
                w.afterReturnP90Us);
    std::printf("wake after the send began:    median %.1f us\n", w.afterCallUs);
    std::printf("CPU per wait and wake: median %.1f us\n", w.cpuUs);
    removeBenchHome(home);
    return 0;
}
