/*
 * Turns a gravity vector into a tilt angle, judges it against the allowed range and raises the
 * state. In each frame UpdateInstantState picks the source, an overwrite angle, a simulated one or
 * the sensor, and records the verdict; UpdateSmoothedState then takes a majority over the recorded
 * verdicts. A frame without a usable vector leaves the state untouched and raises nothing.
 */
#include "bodytracking/motion/GyroSetupController.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <fmt/format.h>
#include <glm/geometric.hpp>

#include "engine/base/Log.h"
#include "engine/time/Time.h"

namespace Lumo {

// The window length is read once here, whereas UpdateSmoothedState reads the field afresh, so the
// field should keep its value from now on.
void GyroSetupController::OnCreated() { isGoodTiltHistory = History<bool>(isGoodTiltSmoothWindow); }

void GyroSetupController::OnStarted() {
    if (!gravitySensor) gravitySensor = platform::CreateGravitySensor();
    if (gravitySensor->HasSensor()) gravitySensor->Enable();
}

void GyroSetupController::OnFrame() {
    if (!UpdateInstantState()) return;
    UpdateSmoothedState();
    StateUpdated.Invoke(state);
}

void GyroSetupController::SetYAngleRange(float aMinYAngle, float aMaxYAngle) {
    minYAngle = aMinYAngle;
    maxYAngle = aMaxYAngle;
}

bool GyroSetupController::IsInAutoMode() const { return !gravitySensor || !gravitySensor->HasSensor(); }

// An angle of 15 gives about (0, -0.97, -0.26), from which UpdateInstantState gets 15 back. At 0
// the z part is not below zero, so the phone does not count as tilted up.
glm::vec3 GyroSetupController::SimulatedGravity(float angleDegrees) {
    const float radians = angleDegrees * std::numbers::pi_v<float> / 180.0f;
    return {0.0f, -std::cos(radians), -std::sin(radians)};
}

void GyroSetupController::Warn(const std::string& message) {
    // One warning per run of unusable frames; a usable vector clears the flag.
    if (warned_) return;
    warned_ = true;
    engine::LogWarning(fmt::format("GyroSetupController '{}': {}", name(), message));
}

bool GyroSetupController::UpdateInstantState() {
    glm::vec3 gravity;
    if (useOverwriteAngle) {
        gravity = SimulatedGravity(overwriteAngle);
    } else if (IsInAutoMode()) {
        gravity = SimulatedGravity((minYAngle + maxYAngle) / 2);
    } else {
        const std::optional<platform::GravityVector> reading = gravitySensor->ReadGravity();
        if (!reading) {
            Warn("the gravity sensor gave no value; the tilt is not judged until it does");
            return false;
        }
        gravity = {reading->x, reading->y, reading->z};
    }
    const float length = glm::length(gravity);
    // A zero length would make the division below meaningless.
    if (!std::isfinite(length) || length <= 0.0f) {
        Warn(fmt::format("gravity ({}, {}, {}) is not usable; the tilt is not judged until it is", gravity.x, gravity.y,
                         gravity.z));
        return false;
    }
    warned_ = false;
    state.gravity = gravity;
    // The angle to the downward axis, whatever the reading's length.
    const double down = std::clamp(-double(gravity.y) / double(length), -1.0, 1.0);
    state.yAngle = float(std::acos(down) * 180.0 / std::numbers::pi);
    state.isTiltedUp = gravity.z < 0;
    state.phoneYInWorld = {0.0f, -gravity.y, -gravity.z};
    // The angle has no sign, so a phone leaning forward by 15 degrees also reads 15; the z test
    // tells the two apart. Both bounds are inclusive.
    state.isGoodTilt = state.isTiltedUp && minYAngle <= state.yAngle && state.yAngle <= maxYAngle;
    state.minYAngle = minYAngle;
    state.maxYAngle = maxYAngle;
    const double now = engine::Time::fixedTime();
    isGoodTiltHistory.Add(state.isGoodTilt, now);
    isGoodTiltHistory.UpdateCurrentFrameTime(now);
    return true;
}

void GyroSetupController::UpdateSmoothedState() {
    // Until the samples span more than half the window, the smoothed verdict keeps its previous
    // value.
    if (isGoodTiltHistory.TimeSpan() <= isGoodTiltSmoothWindow / 2) return;
    const auto& items = isGoodTiltHistory.ItemsFromNewToOld();
    double good = 0;
    for (const auto& item : items) good += item.item ? 1 : 0;
    // A tie is not good: 10 good samples out of 20 fail, 11 pass.
    state.isGoodTiltSmoothed = good / double(items.size()) > 0.5;
}

}  // namespace Lumo
