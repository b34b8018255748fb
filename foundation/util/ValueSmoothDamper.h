#pragma once

#include <limits>
#include <optional>

namespace Utils {

// A value that follows a target through a critically damped spring, timed by real time between
// updates (or an explicit step).
class ValueSmoothDamper {
public:
    float maxSpeed = std::numeric_limits<float>::infinity();
    float smoothTime = 0.2f;
    std::optional<float> targetValue;
    std::optional<float> value;
    float velocity = 0.0f;
    std::optional<float> previousRealtimeSinceStartup;

    void SetTargetValue(float target) { targetValue = target; }
    void SetValue(float v);
    void SetValueAndTargetValue(float v, float target) {
        SetValue(v);
        SetTargetValue(target);
    }
    float Update(std::optional<float> newTarget = std::nullopt, std::optional<float> deltaTime = std::nullopt);
    std::optional<float> UpdateIfNeeded(std::optional<float> newTarget = std::nullopt,
                                        std::optional<float> deltaTime = std::nullopt);
    void Reset();
};

}  // namespace Utils
