// percentile.h: percentiles of measured times, shared by the tools that
// report them (tarnel-batch --stats, zovdq bench).
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tools {

// The nearest-rank percentile p (0 < p <= 100) of values sorted ascending:
// the smallest value that at least p percent of them do not exceed; 0 for
// no values.
inline int64_t Percentile(const std::vector<int64_t> &sorted, double p) {
    if (sorted.empty()) {
        return 0;
    }
    auto rank = static_cast<std::size_t>(std::ceil(p / 100.0 * static_cast<double>(sorted.size())));
    if (rank < 1) {
        rank = 1;
    }
    if (rank > sorted.size()) {
        rank = sorted.size();
    }
    return sorted[rank - 1];
}

} // namespace tools
