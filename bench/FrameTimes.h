#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstddef>
#include <vector>

namespace jhbench {

// The wall time of every timed frame of a bench, and what a bench reports of them: the mean, the
// 95th percentile and the worst frame, in milliseconds. A mean alone hides the frames that do
// more than the others (a detector scan every few frames, a hitch).
class FrameTimes {
public:
    using Clock = std::chrono::steady_clock;

    void Add(Clock::duration frame) { Add(std::chrono::duration<double>(frame).count()); }
    void Add(double seconds) { seconds_.push_back(seconds); }
    std::size_t count() const { return seconds_.size(); }

    // 0 without frames.
    double MeanMs() const;
    // The nearest rank: the shortest frame time that `share` (0 to 1) of the frames do not
    // exceed; the worst frame at 1.
    double PercentileMs(double share) const;
    double WorstMs() const { return PercentileMs(1.0); }

    // The counters "ms_per_frame" (the mean), "p95_ms" and "worst_ms".
    void Report(benchmark::State& state) const;

private:
    std::vector<double> seconds_;
};

}  // namespace jhbench
