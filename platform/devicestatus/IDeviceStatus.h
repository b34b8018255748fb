#pragma once

#include "engine/reactive/Event.h"

#include <memory>
#include <string>

namespace platform {

// Thermal states of the device's thermal-state listener, in rising order.
enum class ThermalState { None = 0, Light = 1, Moderate = 2, Severe = 3, Critical = 4, Emergency = 5, Shutdown = 6 };
enum class BatteryStatus { Unknown, Charging, Discharging, NotCharging, Full };
enum class NetworkReachability { NotReachable, ReachableViaCarrierDataNetwork, ReachableViaLocalAreaNetwork };

// Member names, as analytics sends them.
std::string ToString(ThermalState state);
std::string ToString(BatteryStatus status);
std::string ToString(NetworkReachability reachability);

// What the app reads of the running device and app: power, heat, network, processor, system and
// app identity. Reads are cheap and may happen on any thread.
class IDeviceStatus {
public:
    virtual ~IDeviceStatus() = default;

    virtual ThermalState thermalState() const = 0;
    virtual bool isPowerSaveMode() const = 0;
    virtual BatteryStatus batteryStatus() const = 0;
    virtual NetworkReachability reachability() const = 0;
    virtual std::string processorType() const = 0;
    virtual bool is64BitProcess() const = 0;
    virtual std::string operatingSystem() const = 0;
    virtual std::string appVersion() const = 0;
    // The application identifier (package name).
    virtual std::string applicationIdentifier() const = 0;

    // Starts reporting thermal changes through thermalStateChanged, always on the main thread.
    virtual void StartThermalListener() {}
    engine::Event<ThermalState> thermalStateChanged;

    // The process-wide instance; the Linux one until another is set.
    static IDeviceStatus& Current();
    static void SetCurrent(std::shared_ptr<IDeviceStatus> status);
};

}  // namespace platform
