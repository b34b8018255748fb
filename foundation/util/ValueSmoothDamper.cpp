/*
 * Moves a value towards a target with SmoothDamp, carrying velocity from one update to the next.
 * The first update without a value jumps straight to the target.
 */
#include "foundation/util/ValueSmoothDamper.h"

#include "engine/base/SmoothDamp.h"
#include "engine/time/Time.h"

namespace Utils {

void ValueSmoothDamper::SetValue(float v) {
    // Setting an equal value keeps the velocity, so a repeated call does not halt the motion.
    if (value && *value == v) return;
    value = v;
    velocity = 0.0f;
}

float ValueSmoothDamper::Update(std::optional<float> newTarget, std::optional<float> deltaTime) {
    // Without a new or stored target the current value becomes the target, or 0 when there is
    // none.
    targetValue = newTarget ? *newTarget : targetValue ? *targetValue : value.value_or(0.0f);
    auto now = static_cast<float>(engine::Time::realtimeSinceStartup());
    // The first update has no earlier timestamp and uses the frame time.
    float elapsed = previousRealtimeSinceStartup ? now - *previousRealtimeSinceStartup : engine::Time::deltaTime();
    previousRealtimeSinceStartup = now;
    if (value) {
        value = engine::SmoothDamp(*value, *targetValue, velocity, smoothTime, deltaTime.value_or(elapsed), maxSpeed);
    } else {
        value = *targetValue;
    }
    return *value;
}

std::optional<float> ValueSmoothDamper::UpdateIfNeeded(std::optional<float> newTarget, std::optional<float> deltaTime) {
    if (!newTarget && !targetValue) return std::nullopt;
    return Update(newTarget, deltaTime);
}

void ValueSmoothDamper::Reset() {
    targetValue.reset();
    value.reset();
    velocity = 0.0f;
    previousRealtimeSinceStartup.reset();
}

}  // namespace Utils
