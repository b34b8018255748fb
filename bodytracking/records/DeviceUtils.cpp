/*
 * Classifies the running device by looking its model string up in a fixed table, with Others as
 * the fallback. The lookup is separate from the device query, so it can be run on a given string.
 */
#include "bodytracking/records/DeviceUtils.h"

#include "platform/device/DeviceInfo.h"

namespace Lumo {

// Returns string literals: they live as long as the process and must not be freed.
const char* DeviceModelName(DeviceModel model) {
    switch (model) {
    case DeviceModel::TrovaBoxA: return "TrovaBoxA";
    case DeviceModel::TrovaBoxB: return "TrovaBoxB";
    case DeviceModel::TrovaBoxC: return "TrovaBoxC";
    case DeviceModel::PartnerBoxD: return "PartnerBoxD";
    case DeviceModel::MediaBoxE: return "MediaBoxE";
    case DeviceModel::Others: return "Others";
    }
    // Reached when model holds a value outside the enumerators, such as one cast from an integer.
    return "Others";
}

// Product settings: the model strings the five supported boxes report.
const std::array<DeviceUtils::ModelString, 6> DeviceUtils::kModelStrings = {{
    {DeviceModel::TrovaBoxA, "TrovaBox A1"},
    {DeviceModel::TrovaBoxB, "TrovaBox B1"},
    {DeviceModel::TrovaBoxC, "TrovaBox C1"},
    {DeviceModel::PartnerBoxD, "PartnerBox D1"},
    {DeviceModel::PartnerBoxD, "PartnerBox D2"},
    {DeviceModel::MediaBoxE, "MediaBox E1"},
}};

DeviceModel DeviceUtils::GetLumoDeviceModel() {
    return LookUpDeviceModel(platform::DeviceInfo::deviceModel());
}

DeviceModel DeviceUtils::LookUpDeviceModel(const std::optional<std::string>& deviceModelString) {
    // Tested before the loop, which dereferences the optional. Matching is case-sensitive:
    // "MediaBox E1" gives MediaBoxE, "mediabox e1" gives Others.
    if (!deviceModelString) return DeviceModel::Others;
    for (const auto& row : kModelStrings)
        if (row.text == *deviceModelString) return row.model;
    return DeviceModel::Others;
}

bool DeviceUtils::IsValidScreenOrientation(int orientation) {
    return orientation >= 1 && orientation <= 4;
}

}  // namespace Lumo
