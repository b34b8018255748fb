#pragma once

#include "platform/devicestatus/IDeviceStatus.h"

#include <filesystem>

namespace platform {

// The Linux device: battery from the power-supply class of /sys (Unknown without a battery),
// reachability from the network interfaces of /sys/class/net (an up wired or Wi-Fi interface is
// the local-area network; an up modem link alone, by the kernel's device type "wwan" or a PPP or
// raw-IP link, as NetworkManager classes them, is the carrier's network; tunnels count for
// neither), no thermal listener (None) and no power-save mode.
class LinuxDeviceStatus final : public IDeviceStatus {
public:
    explicit LinuxDeviceStatus(std::filesystem::path sysRoot = "/sys") : sysRoot_(std::move(sysRoot)) {}

    ThermalState thermalState() const override { return ThermalState::None; }
    bool isPowerSaveMode() const override { return false; }
    BatteryStatus batteryStatus() const override;
    NetworkReachability reachability() const override;
    std::string processorType() const override;
    bool is64BitProcess() const override { return sizeof(void*) == 8; }
    std::string operatingSystem() const override;
    std::string appVersion() const override { return "1.0.0"; }
    std::string applicationIdentifier() const override { return "team.trova.jollyhop"; }

private:
    std::filesystem::path sysRoot_;
};

}  // namespace platform
