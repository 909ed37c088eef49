// bench.h: zovdq bench, a load generator against any host store.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace zovdq_tool {

// Limits of the options, refused beyond them as usage errors.
constexpr int kBenchMaxThreads = 256;
constexpr uint32_t kBenchMinSize = 16; // an entry carries its send time and number
constexpr double kBenchMaxSeconds = 86400;
constexpr uint64_t kBenchMaxCount = 1000000000;
constexpr double kBenchMaxRate = 10000000;

struct BenchArgs {
    int producers = 1;
    int consumers = 1;
    uint32_t size = 64;
    std::optional<double> seconds; // neither given: 5 seconds
    std::optional<uint64_t> count;
    std::optional<double> rate; // entries per second of all producers; not given: no pacing
    bool json = false;
};

// Creates QUEUE (which must not exist yet), lets the producers send entries
// of `size` bytes as fast as the host takes them for the given seconds or
// until `count` are sent, and the consumers receive them, then deletes the
// queue. With a rate the producers pace their sends to it together, so that
// the latency is that of a host under that load rather than of a queue that
// grows as fast as it can. Prints the entries per second sent and received, the end-to-end
// latency (send to receive) p50, p90, p99, p99.9 and max, and the tool's
// own time per entry beside the time spent in the library (for a receive,
// its waits for entries included); every second on
// standard error too when it is a terminal. Exit status 0, or 1 when the
// queue could not be made or a request failed.
int runBench(const std::string &system, const std::string &queue, const BenchArgs &args);

} // namespace zovdq_tool
