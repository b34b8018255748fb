#include "bodytracking/benchmark/DeviceCompatibilityChecker.h"

#include "bodytracking/benchmark/DeviceSpeedChecker.h"

#include <sys/utsname.h>

#include <algorithm>
#include <regex>

namespace Lumo {

DeviceCompatibilityChecker::DeviceCompatibilityChecker() : operatingSystem_(RunningOperatingSystem()) {}
DeviceCompatibilityChecker::DeviceCompatibilityChecker(std::string operatingSystem)
    : operatingSystem_(std::move(operatingSystem)) {}

std::string DeviceCompatibilityChecker::RunningOperatingSystem() {
    struct utsname name {};
    if (uname(&name) != 0) return "Linux";
    return std::string(name.sysname) + " " + name.release;
}

std::optional<int32_t> DeviceCompatibilityChecker::ApiLevelOf(const std::string& operatingSystem) {
    static const std::regex api(R"(API-(\d{1,4}))");
    std::smatch match;
    if (!std::regex_search(operatingSystem, match, api)) return std::nullopt;
    return std::stoi(match[1].str());
}

DeviceCompatibilityLevel DeviceCompatibilityChecker::poseDetectionSpeedLevel() {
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
        const std::optional<int32_t> level = ApiLevelOf(operatingSystem_);
        if (!level) api_ = DeviceCompatibilityLevel::Unknown;
        else api_ = *level < kTargetApiLevel ? DeviceCompatibilityLevel::Warn : DeviceCompatibilityLevel::Pass;
    });
    return api_;
}

DeviceCompatibilityLevel DeviceCompatibilityChecker::overallCompatibilityLevel() {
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
    if (const std::optional<int32_t> level = ApiLevelOf(operatingSystem_)) properties.Set("android_device_api_level", *level);
    properties.Set("android_target_api_level", kTargetApiLevel);
    return properties;
}

}  // namespace Lumo
