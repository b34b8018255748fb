/*
 * Loads lists of developer devices from a JSON asset and tells whether a device id is listed. The
 * check without arguments fetches this device's identifier from the platform, and the matching
 * itself ends in IsIdInList.
 */
#include "foundation/devtools/DevWhiteList.h"

#include "foundation/config/BuiltInResources.h"
#include "platform/device/DeviceInfo.h"

namespace {
std::vector<DeviceInfoPair> ReadList(const nlohmann::json& json, const char* key) {
    std::vector<DeviceInfoPair> out;
    auto it = json.find(key);
    // A missing key or a value that is not an array gives an empty list, so one absent platform
    // does not spoil the others.
    if (it == json.end() || !it->is_array()) return out;
    for (const auto& entry : *it) {
        if (!entry.is_object()) continue;
        // An absent field becomes empty text; the entry is still kept.
        out.push_back({entry.value("description", ""), entry.value("deviceId", "")});
    }
    return out;
}
}  // namespace

DevWhiteList DevWhiteList::Load() {
    DevWhiteList list;
    std::optional<nlohmann::json> json = BuiltInResources::LoadJson("config/DevWhiteList.json");
    if (!json || !json->is_object()) return list;
    list.iosDevices = ReadList(*json, "iosDevices");
    list.androidDevices = ReadList(*json, "androidDevices");
    list.macDevices = ReadList(*json, "macDevices");
    list.pcDevices = ReadList(*json, "pcDevices");
    return list;
}

bool DevWhiteList::IsWhiteListDevice() const { return IsWhiteListDevice(platform::DeviceInfo::deviceUniqueIdentifier()); }

// The match is exact and case-sensitive.
bool DevWhiteList::IsIdInList(const std::string& id, const std::vector<DeviceInfoPair>& list) {
    for (const DeviceInfoPair& entry : list) {
        if (entry.deviceId == id) return true;
    }
    return false;
}
