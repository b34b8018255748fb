#pragma once

#include "bodytracking/records/AndroidUtils.h"

#include "foundation/analytics/AnalyticsValue.h"

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

namespace Lumo {

enum class DeviceCompatibilityLevel { Unknown = 0, Pass = 1, Warn = 2, Block = 3 };

// One compatibility level from two device verdicts: the speed level of the stored benchmark
// choice and the Android API-level verdict (an operating-system description without an API
// level, as on Linux, gives Unknown). Each verdict is computed on first read and kept. Thread-safe.
class DeviceCompatibilityChecker {
public:
    static constexpr int32_t kTargetApiLevel = AndroidUtils::targetAPILevel;

    // `operatingSystem`: the description to read the API level from; the running system's by default.
    DeviceCompatibilityChecker();
    explicit DeviceCompatibilityChecker(std::string operatingSystem);

    DeviceCompatibilityLevel poseDetectionSpeedLevel();
    DeviceCompatibilityLevel androidAPILevelCompatibility();
    // The worse of the two.
    DeviceCompatibilityLevel overallCompatibilityLevel();
    // "overall_level", "pose_detection_speed_level", "android_api_level_compatibility", then
    // "android_device_api_level" when known and "android_target_api_level".
    AnalyticsValue analyticsProperties();

    static std::string LevelName(DeviceCompatibilityLevel level);
    // The "API-29" of an Android description ("Android OS 10 / API-29 (...)"), or none.
    static std::optional<int32_t> ApiLevelOf(const std::string& operatingSystem);
    // "Linux 6.1.0-13-amd64" from uname.
    static std::string RunningOperatingSystem();

private:
    std::string operatingSystem_;
    std::once_flag speedOnce_, apiOnce_;
    DeviceCompatibilityLevel speed_ = DeviceCompatibilityLevel::Unknown;
    DeviceCompatibilityLevel api_ = DeviceCompatibilityLevel::Unknown;
};

}  // namespace Lumo
