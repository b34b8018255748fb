#pragma once

#include <string>

namespace platform {

// What the app knows of the device. Values can be set through the environment (JH_DEVICE_ID,
// JH_DEVICE_MODEL), so tests and kiosks can pin them.
class DeviceInfo {
public:
    // A stable identifier of this installation's machine: JH_DEVICE_ID, else /etc/machine-id,
    // else "unknown".
    static std::string deviceUniqueIdentifier();
    // The model text: JH_DEVICE_MODEL, else the DMI product name, else "Linux PC".
    static std::string deviceModel();
};

}  // namespace platform
