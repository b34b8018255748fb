#pragma once

#include <memory>
#include <optional>

namespace platform {

// A gravity vector in device coordinates, in units of g: x toward the right edge of the screen,
// y toward its top edge, z out of the screen toward the viewer. A device standing upright reads
// (0, -1, 0).
struct GravityVector {
    float x = 0;
    float y = 0;
    float z = 0;
};

// The device's gravity sensor. Main thread.
class IGravitySensor {
public:
    virtual ~IGravitySensor() = default;

    // False when the machine has no sensor; then ReadGravity never has a value.
    virtual bool HasSensor() const = 0;
    // Starts the sensor where it needs starting; harmless when repeated.
    virtual void Enable() = 0;
    // The current gravity; none when no value could be read at this moment.
    virtual std::optional<GravityVector> ReadGravity() = 0;
};

// The machine's gravity sensor: on Linux the first industrial-I/O accelerometer under
// /sys/bus/iio/devices, or one that reports no sensor.
std::unique_ptr<IGravitySensor> CreateGravitySensor();

}  // namespace platform
