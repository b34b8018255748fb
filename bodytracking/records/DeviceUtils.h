#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace Lumo {

// Known TV-box and media-player devices; Others stands for every other device.
enum class DeviceModel { TrovaBoxA = 0, TrovaBoxB = 1, TrovaBoxC = 2, PartnerBoxD = 3, MediaBoxE = 4, Others = 5 };

const char* DeviceModelName(DeviceModel model);

struct DeviceUtils {
    // Device-model strings of the known rows, in row order (PartnerBoxD has two).
    struct ModelString {
        DeviceModel model;
        std::string_view text;
    };
    static const std::array<ModelString, 6> kModelStrings;

    // The engine's device-model string matched exactly against kModelStrings in row order.
    static DeviceModel GetLumoDeviceModel();
    // The same rule for a given string; none gives Others.
    static DeviceModel LookUpDeviceModel(const std::optional<std::string>& deviceModelString);
    // True for the four fixed screen orientations 1 to 4.
    static bool IsValidScreenOrientation(int orientation);
};

}  // namespace Lumo
