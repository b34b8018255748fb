#pragma once

#include <deque>
#include <optional>

#include "platform/sensors/IGravitySensor.h"

namespace platform::testing {

// A gravity sensor whose readings a test scripts: each read takes the next queued reading (none
// stands for a failed read), then keeps returning the last one.
class ScriptedGravitySensor final : public IGravitySensor {
public:
    bool hasSensor = true;
    bool enabled = false;
    std::deque<std::optional<GravityVector>> readings;
    std::optional<GravityVector> current;
    int reads = 0;

    bool HasSensor() const override { return hasSensor; }
    void Enable() override { enabled = true; }
    std::optional<GravityVector> ReadGravity() override {
        ++reads;
        if (!hasSensor) return std::nullopt;
        if (!readings.empty()) {
            current = readings.front();
            readings.pop_front();
        }
        return current;
    }
};

}  // namespace platform::testing
