/*
 * Averages vectors from a running sum, so an Add never re-reads the older samples.
 */
#pragma once

#include <glm/glm.hpp>

#include <deque>

namespace Utils {

// Component-wise mean of the last `windowSize` 3D samples.
class VectorMovingAverage {
public:
    explicit VectorMovingAverage(int windowSize) : windowSize(windowSize) {}

    void Add(const glm::vec3& sample) {
        // Summing in double limits the rounding error that builds up as samples are added and
        // later subtracted.
        sampleAccumulator += glm::dvec3(sample);
        samples.push_back(sample);
        if (static_cast<int>(samples.size()) > windowSize) {
            sampleAccumulator -= glm::dvec3(samples.front());
            samples.pop_front();
        }
        // Before the window fills, the divisor is the number of samples held.
        value = glm::vec3(sampleAccumulator / static_cast<double>(samples.size()));
    }

    std::deque<glm::vec3> samples;
    int windowSize;
    glm::dvec3 sampleAccumulator{0.0};
    glm::vec3 value{0.0f};
};

}  // namespace Utils
