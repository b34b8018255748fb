#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace Lumo {

// The diagnostic line's data that the detection pipeline writes: status strings, the processed
// frame counter and the named timing metrics. Only the registered bar (`instance`, may be none)
// is written to. Main thread.
class RuntimeStatusBar {
public:
    struct Metric {
        double total = 0;
        std::int32_t count = 0;
        std::string unit;
    };

    // The registered bar or none; callers check for none.
    static RuntimeStatusBar* instance;

    std::string poseDetectionStatus;
    // The pose engine has no runner (no input size for the frame, or no model it could load).
    bool poseModelUnusable = false;
    std::string cameraDeviceStatus;
    std::string expiryStatus;
    std::string pipelineStatus;
    std::string extraStatus;
    std::int32_t detectionCount = 0;
    std::map<std::string, Metric> metrics;

    // Counts one processed frame.
    void IncrementDetection() { ++detectionCount; }
    void AddMetricSample(const std::string& key, double value, const std::string& unit);
};

}  // namespace Lumo
