// run_stats.cpp: the requests of a run, counted and timed per command.
#include "tools/tarnel-batch/run_stats.h"

#include "tools/tarnel-batch/run_results.h"
#include "tools/common/percentile.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// Groups the recorded requests by command, then prints a row of counts and times for each command
// and a total. Per_Command builds the groups afresh from Variations() at each call, so the
// statistics belong after the run. Write_Run_Stats sorts its own copy of the times and leaves the
// record as it was.
struct CommandStats {
    std::string keyword;
    std::vector<int64_t> nanoseconds;
    int failed = 0;
};

// The requests of the run, per command in the order first run.
std::vector<CommandStats> Per_Command() {
    std::vector<CommandStats> commands;
    for (const VariationResult &v : Variations()) {
        auto it = std::find_if(commands.begin(), commands.end(),
                               [&](const CommandStats &c) { return c.keyword == v.command; });
        if (it == commands.end()) {
            commands.push_back({v.command, {}, 0});
            // push_back may move the elements and invalidate the iterator, so it is taken again.
            it = commands.end() - 1;
        }
        it->nanoseconds.push_back(v.nanoseconds);
        if (!v.passed()) {
            ++it->failed;
        }
    }
    return commands;
}

double Ms(int64_t nanoseconds) {
    return static_cast<double>(nanoseconds) / 1e6;
}

} // namespace

void Write_Run_Stats(std::FILE *out, double runSeconds) {
    std::size_t requests = 0;
    int failed = 0;
    int64_t total = 0;
    std::vector<CommandStats> commands = Per_Command();
    std::fprintf(out, "%-11s %8s %8s %10s %10s %10s\n", "command", "requests", "failed", "p50 ms",
                 "p99 ms", "max ms");
    for (CommandStats &c : commands) {
        // Puts the longest time last, where back() reads it for the maximum. A group is created
        // only together with its first request, so the list is not empty.
        std::sort(c.nanoseconds.begin(), c.nanoseconds.end());
        std::fprintf(out, "%-11s %8zu %8d %10.3f %10.3f %10.3f\n", c.keyword.c_str(),
                     c.nanoseconds.size(), c.failed, Ms(tools::Percentile(c.nanoseconds, 50)),
                     Ms(tools::Percentile(c.nanoseconds, 99)), Ms(c.nanoseconds.back()));
        requests += c.nanoseconds.size();
        failed += c.failed;
        for (int64_t ns : c.nanoseconds) {
            total += ns;
        }
    }
    // Requests run one after another sum to no more than the run's time; the difference is time
    // spent outside them.
    std::fprintf(out, "%-11s %8zu %8d   requests %.3f s, run %.3f s\n", "total", requests, failed,
                 static_cast<double>(total) / 1e9, runSeconds);
}
