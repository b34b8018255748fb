/*
 * Turns the recorded frame times, kept in seconds, into millisecond statistics computed afresh on
 * each call, which Report hands to the benchmark as counters.
 */
#include "bench/FrameTimes.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace jhbench {

double FrameTimes::MeanMs() const {
    if (seconds_.empty()) return 0.0;
    return std::accumulate(seconds_.begin(), seconds_.end(), 0.0) / static_cast<double>(seconds_.size()) * 1e3;
}

double FrameTimes::PercentileMs(double share) const {
    if (seconds_.empty()) return 0.0;
    // Sorting a copy leaves the samples in recorded order.
    std::vector<double> sorted = seconds_;
    std::sort(sorted.begin(), sorted.end());
    // Less a hair, so that 0.95 of 20 frames is rank 19 whatever the rounding of the product.
    const double rank = std::ceil(std::clamp(share, 0.0, 1.0) * static_cast<double>(sorted.size()) - 1e-9);
    // Ranks start at 1, indices at 0: rank 19 of 20 reads index 18, and share 0 takes the shortest
    // frame instead of wrapping below zero.
    const std::size_t index = rank < 1.0 ? 0 : static_cast<std::size_t>(rank) - 1;
    return sorted[std::min(index, sorted.size() - 1)] * 1e3;
}

void FrameTimes::Report(benchmark::State& state) const {
    state.counters["ms_per_frame"] = MeanMs();
    state.counters["p95_ms"] = PercentileMs(0.95);
    state.counters["worst_ms"] = WorstMs();
}

}  // namespace jhbench
