/*
 * Keeps a running sum beside the window, so an Add never re-reads the older samples.
 */
#pragma once

#include <deque>

namespace Utils {

// Mean of the last `windowSize` samples.
class MovingAverage {
public:
    explicit MovingAverage(int windowSize) : windowSize(windowSize) {}

    void Add(double sample) {
        sampleAccumulator += sample;
        samples.push_back(sample);
        if (static_cast<int>(samples.size()) > windowSize) {
            sampleAccumulator -= samples.front();
            samples.pop_front();
        }
        // Divides by the samples held, so the mean is right before the window fills. Window 2 with
        // 1, 2, 6: the 1 leaves, 8 / 2 = 4.
        value = sampleAccumulator / static_cast<double>(samples.size());
    }

    std::deque<double> samples;
    int windowSize;
    double sampleAccumulator = 0.0;
    double value = 0.0;
};

}  // namespace Utils
