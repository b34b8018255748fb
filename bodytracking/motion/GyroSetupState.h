#pragma once

#include <glm/vec3.hpp>

namespace engine {
class Transform;
}

namespace Lumo {

// The phone-tilt verdict of one engine frame; one instance per controller, updated in place.
class GyroSetupState {
public:
    // Device coordinates, units of g.
    glm::vec3 gravity{0.0f, -1.0f, 0.0f};
    // The phone's up axis seen in a world frame.
    glm::vec3 phoneYInWorld{0.0f, 1.0f, 0.0f};
    // Degrees between gravity and the device's downward axis (0, -1, 0).
    float yAngle = 0;
    // The screen side faces slightly up.
    bool isTiltedUp = false;
    bool isGoodTilt = false;
    // The majority of isGoodTilt over the smoothing window; kept while the window is too short.
    bool isGoodTiltSmoothed = false;
    float minYAngle = 0;
    float maxYAngle = 0;

    // Sets the transform's local rotation to the one turning (0, 1, 0) onto phoneYInWorld.
    void RotatePhoneToMatchWorldPhone(engine::Transform& phoneTransform) const;
};

}  // namespace Lumo
