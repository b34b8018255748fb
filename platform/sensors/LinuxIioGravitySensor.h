#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/sensors/IGravitySensor.h"

namespace platform {

// Gravity from a Linux industrial-I/O accelerometer (laptops and tablets with a screen-rotation
// sensor): the raw x, y and z readings times the scale (plus offset) are the device's proper
// acceleration in m/s^2, turned by the mount matrix when the driver gives one; gravity is its
// opposite in units of g. The device folder is chosen once, at construction.
class LinuxIioGravitySensor final : public IGravitySensor {
public:
    // devicesRoot: the folder holding the iio:device* folders.
    explicit LinuxIioGravitySensor(std::filesystem::path devicesRoot = "/sys/bus/iio/devices");

    bool HasSensor() const override { return !device_.empty(); }
    void Enable() override {}
    std::optional<GravityVector> ReadGravity() override;

    const std::filesystem::path& device() const { return device_; }

private:
    std::optional<double> ReadNumber(const std::string& file) const;
    void ReadMountMatrix();

    std::filesystem::path device_;
    std::array<double, 9> mount_{1, 0, 0, 0, 1, 0, 0, 0, 1};
};

}  // namespace platform
