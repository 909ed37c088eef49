// bench_home.cpp: the benchmarks' temporary data directory and clocks.
#include "bench/zovdq/bench_home.h"

#include <cstdlib>
#include <filesystem>
#include <sys/resource.h>
#include <time.h>

// Gives a benchmark run its own data and configuration directories through the environment, which
// child processes inherit, and reads elapsed and CPU time in nanoseconds.
std::string makeBenchHome() {
    const char *base = std::getenv("ZOVDQ_BENCH_DIR");
    std::string pattern = std::string(base ? base : "/var/tmp") + "/zovdq-bench-XXXXXX";
    // mkdtemp replaces the X's in place, so pattern holds the real path from here on.
    if (!mkdtemp(pattern.data()))
        std::abort();
    setenv("XDG_DATA_HOME", (pattern + "/data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (pattern + "/config").c_str(), 1);
    return pattern;
}

void removeBenchHome(const std::string &home) {
    std::error_code ec;
    // With ec passed, a failed removal is ignored instead of throwing.
    std::filesystem::remove_all(home, ec);
}

int64_t nowNs() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1000000000LL + ts.tv_nsec;
}

int64_t cpuNs() {
    rusage ru;
    getrusage(RUSAGE_SELF, &ru);
    auto ns = [](const timeval &tv) { return tv.tv_sec * 1000000000LL + tv.tv_usec * 1000LL; };
    return ns(ru.ru_utime) + ns(ru.ru_stime);
}
