#pragma once

#include "buildingblocks/contactevents/VelocityBasedRotator.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/physics2d/Rigidbody2D.h"

#include <glm/vec2.hpp>

#include <limits>

namespace Fizzmoor::Common {

// Steers its 2D body towards random targets at a speed redrawn every few seconds, turning by at
// most rotationSpeed degrees per physics step, and turns away along the contact normal from
// whatever it hits. With setBoundaries the targets lie in the rectangle [minX, maxX] x [minY,
// maxY] and a body close to its edge picks a new one; without, a target is a direction around the
// world origin that leans upwards. Engine time is scaled game time. Main thread.
class RandomMovement : public engine::Component {
public:
    using ReferenceDirection = VelocityBasedRotator::ReferenceDirection;

    // World units per second.
    float minimumSpeed = 0.0f;
    float maximumSpeed = 10.0f;
    float minimumSecondsBeforeChangeSpeed = 2.0f;
    float maximumSecondsBeforeChangeSpeed = 5.0f;
    // Degrees per physics step.
    float rotationSpeed = 5.0f;
    // The object's facing axis.
    ReferenceDirection referenceDirection = ReferenceDirection::Right;
    bool setBoundaries = false;
    float minX = -9.5f;
    float maxX = 9.5f;
    float minY = 0.0f;
    float maxY = 10.8f;
    // Degrees, the last heading.
    float rotationAngle = 0.0f;
    engine::Ref<engine::Rigidbody2D> mRigidbody;
    // Unset (both coordinates negative infinity) until the start.
    glm::vec2 targetDestination{-std::numeric_limits<float>::infinity()};
    double lastTargetDestinationUpdateTime = 0.0;
    double nextSpeedUpdateTime = 0.0;
    float speed = 0.0f;

    void ChangeDestination(glm::vec2 point);

    void OnStarted() override;
    void OnFrame() override;
    void OnPhysicsStep() override;
    void OnContactBegan2D(const engine::Collision2D& collision) override;

private:
    glm::vec2 ChooseTarget() const;
    void UpdateSpeedIfDue();
    float HeadingTo(glm::vec2 target) const;
    bool HasTarget() const;
};

}  // namespace Fizzmoor::Common
