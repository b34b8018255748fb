#pragma once

#include "engine/core/Component.h"
#include "engine/reactive/Event.h"

#include <limits>

namespace Fizzmoor::Common {

// Turns angles about the view axis into step events: an angle of at least stepMagnitude (either
// sign) fires, at most once per `cooldown` seconds of scaled time; a change of sign restarts the
// cooldown so the first step the other way fires at once. Main thread.
class ZRotationStepEmitter : public engine::Component {
public:
    float cooldown = 0.0f;
    // Degrees.
    float stepMagnitude = 5.0f;
    // Scene-bound, with the angle: every step, then by sign.
    engine::Event<float> onRotationEvent;
    engine::Event<float> onRotationEventPositiveAngle;
    engine::Event<float> onRotationEventNegativeAngle;
    double lastUpdateTime = -std::numeric_limits<double>::infinity();
    bool isNegative = false;

    // Degrees about the view axis.
    void UpdateRotation(float zRotation);
};

}  // namespace Fizzmoor::Common
