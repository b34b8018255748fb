#pragma once

#include <string>
#include <vector>

struct DeviceInfoPair {
    std::string description;
    std::string deviceId;
};

// The developer devices that may open the debug panel: a data asset ("config/DevWhiteList.json").
// Only the Android list is consulted.
class DevWhiteList {
public:
    std::vector<DeviceInfoPair> iosDevices;
    std::vector<DeviceInfoPair> androidDevices;
    std::vector<DeviceInfoPair> macDevices;
    std::vector<DeviceInfoPair> pcDevices;

    // The asset, or an empty list when it is missing or unreadable.
    static DevWhiteList Load();

    bool IsWhiteListDevice() const;
    bool IsWhiteListDevice(const std::string& deviceId) const { return IsIdInList(deviceId, androidDevices); }
    static bool IsIdInList(const std::string& id, const std::vector<DeviceInfoPair>& list);
};
