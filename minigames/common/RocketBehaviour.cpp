/*
 * Start-up aims the rocket and sets its velocity once; nothing here steers it later, so a target
 * changed in flight only moves the explosions.
 */
#include "minigames/common/RocketBehaviour.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics2d/Collider2D.h"
#include "engine/physics2d/Rigidbody2D.h"

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cmath>

namespace Fizzmoor::Common {

void RocketBehaviour::OnCreated() {
    // A body assigned beforehand is kept.
    if (!rb2d) rb2d = GetComponent<engine::Rigidbody2D>();
}

void RocketBehaviour::OnStarted() {
    engine::Transform& t = transform();
    if (targetCoordinate.x < 0.0f) {
        glm::vec3 scale = t.localScale();
        // Turning by more than 90 degrees would show the artwork upside down, so its local y is
        // mirrored; the test reads the target's world x, not the heading.
        scale.y = -scale.y;
        t.SetLocalScale(scale);
    }
    const glm::vec3 direction = targetCoordinate - t.position();
    // A direction of (-1, 1) gives 135 degrees, counter-clockwise from +x.
    const float degrees = glm::degrees(std::atan2(direction.y, direction.x));
    t.SetEulerAngles({0.0f, 0.0f, degrees});
    // A rocket made at its own target has nowhere to go (and no direction to normalise).
    const float length = glm::length(direction);
    const glm::vec3 unit = length > 0.0f ? direction / length : glm::vec3(0.0f);
    if (engine::Rigidbody2D* body = rb2d.get()) body->SetVelocity(glm::vec2(unit.x, unit.y) * speed);
}

void RocketBehaviour::OnOverlapBegan2D(engine::Collider2D& other) {
    if (!other.isActiveAndEnabled() || !explosionTemplate || !gameObject().scene()) return;
    engine::Instantiate(*explosionTemplate, *gameObject().scene(), targetCoordinate, glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
}

}  // namespace Fizzmoor::Common
