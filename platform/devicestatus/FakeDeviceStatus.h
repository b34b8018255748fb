/*
 * Stands in for the device status with plain public fields that the getters return, so a test sets
 * a value and the code under test reads it at once. Assigning a field is silent; only
 * RaiseThermalState also notifies subscribers.
 */
#pragma once

#include "platform/devicestatus/IDeviceStatus.h"

namespace platform {

// Test double with settable values; RaiseThermalState reports a change as the listener would.
class FakeDeviceStatus final : public IDeviceStatus {
public:
    ThermalState thermalState() const override { return thermal; }
    bool isPowerSaveMode() const override { return powerSave; }
    BatteryStatus batteryStatus() const override { return battery; }
    NetworkReachability reachability() const override { return network; }
    std::string processorType() const override { return processor; }
    bool is64BitProcess() const override { return is64Bit; }
    std::string operatingSystem() const override { return os; }
    std::string appVersion() const override { return version; }
    std::string applicationIdentifier() const override { return bundleId; }
    // Only records the call; RaiseThermalState works whether or not it was made.
    void StartThermalListener() override { listenerStarted = true; }

    void RaiseThermalState(ThermalState state) {
        // Stored before the event, so a handler that asks thermalState() sees the new value.
        // Raising the same state twice notifies twice.
        thermal = state;
        thermalStateChanged.Invoke(state);
    }

    ThermalState thermal = ThermalState::None;
    bool powerSave = false;
    BatteryStatus battery = BatteryStatus::Unknown;
    NetworkReachability network = NetworkReachability::ReachableViaLocalAreaNetwork;
    std::string processor = "Test CPU";
    bool is64Bit = true;
    std::string os = "TestOS 1";
    std::string version = "2.3.4";
    std::string bundleId = "team.trova.test";
    bool listenerStarted = false;
};

}  // namespace platform
