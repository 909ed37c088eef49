// bench_home.cpp: the benchmarks' temporary data directory.
#include "bench/zovdq/bench_home.h"

#include <cstdlib>
#include <filesystem>

std::string makeBenchHome() {
    const char *base = std::getenv("ZOVDQ_BENCH_DIR");
    std::string pattern = std::string(base ? base : "/var/tmp") + "/zovdq-bench-XXXXXX";
    if (!mkdtemp(pattern.data()))
        std::abort();
    setenv("XDG_DATA_HOME", (pattern + "/data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (pattern + "/config").c_str(), 1);
    return pattern;
}

void removeBenchHome(const std::string &home) {
    std::error_code ec;
    std::filesystem::remove_all(home, ec);
}
