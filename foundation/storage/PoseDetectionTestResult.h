#pragma once

#include <cstdint>
#include <string>

namespace Lumo {

// The device benchmark's chosen pose model, kept in the preferences.
struct PoseDetectionTestResult {
    std::string modelName;
    double averageFPS = 0.0;
    int32_t processorType = 0;  // the value of ProcessorType
    bool operator==(const PoseDetectionTestResult&) const = default;
};

}  // namespace Lumo
