#pragma once

#include <optional>
#include <string_view>

namespace Lumo {

// The Android API level named in an operating-system description ("... API-29 ..."), and how it
// compares with the level the app targets.
class AndroidUtils {
public:
    enum class APILevelCompatibility { Unknown = 0, Pass = 1, Warn = 2 };

    static constexpr int targetAPILevel = 29;

    // "API-", digits and one space; none, or a level that is not positive: none.
    static std::optional<int> DeviceAPILevel(std::string_view operatingSystem);
    // No level: Unknown; below the target: Warn; otherwise Pass.
    static APILevelCompatibility GetAPILevelCompatibility(std::optional<int> level);
};

}  // namespace Lumo
