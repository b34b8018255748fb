/*
 * OnFrame reads the slider, notes which way it moved, builds a target rotation and turns the
 * object part of the way there, so the object trails the slider and catches up over several
 * frames. One step factor k governs both the turn and the fading of rotationDirection.
 */
#include "buildingblocks/behaviours/RotateTroughSlider.h"

#include "engine/core/Transform.h"
#include "engine/time/Time.h"

#include <glm/common.hpp>
#include <glm/trigonometric.hpp>

#include <algorithm>
#include <cmath>

namespace Fizzmoor::Common {

namespace {

float MoveTowards(float current, float target, float maxDelta) {
    if (std::fabs(target - current) <= maxDelta) return target;
    return current + std::copysign(maxDelta, target - current);
}

// Turns `from` towards `to` by at most `maxDegrees`.
glm::quat RotateTowards(const glm::quat& from, const glm::quat& to, float maxDegrees) {
    // q and -q are the same rotation, so the absolute value measures the shorter way; the cap
    // keeps rounding from handing acos a value above 1, which gives NaN.
    const float dot = std::min(std::fabs(glm::dot(from, to)), 1.0f);
    const float angle = glm::degrees(2.0f * std::acos(dot));
    if (angle <= 0.0f) return to;
    return glm::slerp(from, to, std::min(1.0f, maxDegrees / angle));
}

}  // namespace

void RotateTroughSlider::OnFrame() {
    if (!slider) return;
    const float v = slider->value();
    currentSliderValue = v;
    const float smooth = engine::Time::smoothDeltaTime();
    // At a steady 60 frames per second and speed 180, k is 180 / 3600 = 0.05: a twentieth of the
    // gap, then up to 0.05 degrees.
    const float k = smooth * smooth * rotationSpeed;
    if (v > previousSliderValue) {
        rotationDirection = 1.0f;
        previousSliderValue = v;
    } else if (v < previousSliderValue) {
        rotationDirection = -1.0f;
        previousSliderValue = v;
    } else {
        rotationDirection = glm::mix(rotationDirection, 0.0f, std::clamp(k, 0.0f, 1.0f));
        // The proportional step alone would only approach 0; this one lands on it exactly.
        rotationDirection = MoveTowards(rotationDirection, 0.0f, k);
    }
    engine::Transform& t = transform();
    eulerRotation = t.localEulerAngles();
    rotation = t.localRotation();
    if (normalized) {
        targetRotation = glm::mix(minRotation, maxRotation, v);
    } else {
        targetRotation.y = v;
    }
    const glm::quat target = engine::EulerToQuat(targetRotation);
    const glm::quat stepped = glm::slerp(t.rotation(), target, std::clamp(k, 0.0f, 1.0f));
    t.SetRotation(RotateTowards(stepped, target, k));
}

}  // namespace Fizzmoor::Common
