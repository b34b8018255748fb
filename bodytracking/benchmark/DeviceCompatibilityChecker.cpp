/*
 * Turns the stored speed test choice and the Android API level into compatibility levels, combines
 * them and packs them for analytics. The operating system text is fixed at construction, and each
 * verdict is worked out once per object under its own once flag, so a speed test stored after the
 * first read is not seen by that object. The combined level and the analytics properties read
 * through the same cached getters.
 */
#include "bodytracking/benchmark/DeviceCompatibilityChecker.h"

#include "bodytracking/benchmark/DeviceSpeedChecker.h"
#include "bodytracking/records/AndroidUtils.h"

#include <sys/utsname.h>

#include <algorithm>

namespace Lumo {

DeviceCompatibilityChecker::DeviceCompatibilityChecker() : operatingSystem_(RunningOperatingSystem()) {}
DeviceCompatibilityChecker::DeviceCompatibilityChecker(std::string operatingSystem)
    : operatingSystem_(std::move(operatingSystem)) {}

// If uname fails, the plain name without a release is returned instead of an error.
std::string DeviceCompatibilityChecker::RunningOperatingSystem() {
    struct utsname name {};
    if (uname(&name) != 0) return "Linux";
    return std::string(name.sysname) + " " + name.release;
}

std::optional<int32_t> DeviceCompatibilityChecker::ApiLevelOf(const std::string& operatingSystem) {
    return AndroidUtils::DeviceAPILevel(operatingSystem);
}

DeviceCompatibilityLevel DeviceCompatibilityChecker::poseDetectionSpeedLevel() {
    // If the call throws, the flag stays unset and the next read tries again.
    std::call_once(speedOnce_, [this] {
        switch (DeviceSpeedChecker::GetPoseDetectionSpeedLevel()) {
        case DeviceSpeedChecker::PoseDetectionSpeedLevel::Pass: speed_ = DeviceCompatibilityLevel::Pass; break;
        case DeviceSpeedChecker::PoseDetectionSpeedLevel::Warn: speed_ = DeviceCompatibilityLevel::Warn; break;
        case DeviceSpeedChecker::PoseDetectionSpeedLevel::Block: speed_ = DeviceCompatibilityLevel::Block; break;
        default: speed_ = DeviceCompatibilityLevel::Unknown; break;
        }
    });
    return speed_;
}

DeviceCompatibilityLevel DeviceCompatibilityChecker::androidAPILevelCompatibility() {
    std::call_once(apiOnce_, [this] {
        switch (AndroidUtils::GetAPILevelCompatibility(ApiLevelOf(operatingSystem_))) {
        case AndroidUtils::APILevelCompatibility::Pass: api_ = DeviceCompatibilityLevel::Pass; break;
        case AndroidUtils::APILevelCompatibility::Warn: api_ = DeviceCompatibilityLevel::Warn; break;
        // No API level leads to Block, so an overall Block can come only from the speed test.
        default: api_ = DeviceCompatibilityLevel::Unknown; break;
        }
    });
    return api_;
}

DeviceCompatibilityLevel DeviceCompatibilityChecker::overallCompatibilityLevel() {
    // Relies on the enum's numeric order. Unknown is 0 and loses to a known level: Unknown and
    // Pass give Pass.
    return std::max(poseDetectionSpeedLevel(), androidAPILevelCompatibility());
}

std::string DeviceCompatibilityChecker::LevelName(DeviceCompatibilityLevel level) {
    switch (level) {
    case DeviceCompatibilityLevel::Pass: return "Pass";
    case DeviceCompatibilityLevel::Warn: return "Warn";
    case DeviceCompatibilityLevel::Block: return "Block";
    case DeviceCompatibilityLevel::Unknown: break;
    }
    return "Unknown";
}

AnalyticsValue DeviceCompatibilityChecker::analyticsProperties() {
    AnalyticsValue properties = AnalyticsValue::Object();
    properties.Set("overall_level", LevelName(overallCompatibilityLevel()));
    properties.Set("pose_detection_speed_level", LevelName(poseDetectionSpeedLevel()));
    properties.Set("android_api_level_compatibility", LevelName(androidAPILevelCompatibility()));
    // The key is left out when no level was found, rather than sent with a made-up number.
    if (const std::optional<int32_t> level = ApiLevelOf(operatingSystem_)) properties.Set("android_device_api_level", *level);
    properties.Set("android_target_api_level", kTargetApiLevel);
    return properties;
}

}  // namespace Lumo
