/*
 * Steers a body each frame towards the tagged collider nearest to a centre object, or, when there
 * is none in range, towards an idle spot that switches sides from time to time. Movement happens
 * through the body's velocity, which a damping step carries over from frame to frame.
 */
#include "buildingblocks/posefollowers/CircleOverlapTagFollower.h"

#include "engine/base/Random.h"
#include "engine/base/SmoothDamp.h"
#include "engine/core/GameObject.h"
#include "engine/physics2d/Collider2D.h"
#include "engine/physics2d/Physics2D.h"
#include "engine/physics2d/Rigidbody2D.h"
#include "engine/time/Time.h"

#include <glm/geometric.hpp>

#include <span>

namespace Fizzmoor::Common {

void CircleOverlapTagFollower::SetNextIdleTransitionInterval() {
    idleTransformInterval = engine::Random::Range(IDLE_TRANSFORM_INTERVAL_LOWER, IDLE_TRANSFORM_INTERVAL_UPPER);
}

void CircleOverlapTagFollower::OnStarted() {
    mRigidbody2D = gameObject().GetComponent<engine::Rigidbody2D>();
    SetNextIdleTransitionInterval();
}

void CircleOverlapTagFollower::OnFrame() {
    engine::GameObject* centerObject = center.get();
    // Without a centre the frame ends here, and the body keeps the velocity it was last given.
    if (!centerObject) return;
    const glm::vec3 middle = centerObject->transform().position();

    const int found = engine::Physics2D::OverlapCircleNonAlloc(glm::vec2(middle), castRadius, std::span(raycastResults));
    engine::GameObject* target = nullptr;
    float nearest = std::numeric_limits<float>::infinity();
    for (int i = 0; i < found; ++i) {
        // The buffer is reused between frames, so just the first `found` entries are read.
        engine::Collider2D* collider = raycastResults[static_cast<size_t>(i)];
        if (!collider || !collider->CompareTag(objectTag)) continue;
        const float distance = glm::distance(collider->transform().position(), middle);
        // Starting from infinity lets the first match win; on a tie the earlier collider stays.
        if (distance < nearest) {
            nearest = distance;
            target = &collider->gameObject();
        }
    }

    glm::vec3 goal;
    const float now = static_cast<float>(engine::Time::time());
    if (target) {
        const glm::vec3 p = target->transform().position();
        goal = {p.x, p.y, 0.0f};
        posToMove = {p.x, p.y};
        // Minus infinity makes the first frame without a target choose a new idle spot at once.
        // That also replaces posToMove, which holds a world position here, before it is used as an
        // offset.
        lastIdleTransformUpdateTime = -std::numeric_limits<float>::infinity();
    } else {
        if (now - lastIdleTransformUpdateTime >= idleTransformInterval) {
            // Switches to the other side of the last x: after a target at x = 3 the offset is (-2,
            // 1), then (2, 1). Zero counts as positive.
            posToMove = {-2.0f * (posToMove.x < 0.0f ? -1.0f : 1.0f), 1.0f};
            lastIdleTransformUpdateTime = now;
            SetNextIdleTransitionInterval();
        }
        goal = middle + glm::vec3(posToMove, 0.0f);
    }

    const glm::vec3 position = transform().position();
    const float dt = engine::Time::deltaTime();
    // The returned positions are dropped; what matters is the velocity updated by each call, which
    // must persist for the motion to stay smooth.
    engine::SmoothDamp(position.x, goal.x, velocity.x, DAMPING_TIME_WINDOW, dt);
    engine::SmoothDamp(position.y, goal.y, velocity.y, DAMPING_TIME_WINDOW, dt);
    engine::SmoothDamp(position.z, goal.z, velocity.z, DAMPING_TIME_WINDOW, dt);
    if (engine::Rigidbody2D* body = mRigidbody2D.get()) body->SetVelocity({velocity.x, velocity.y});
}

}  // namespace Fizzmoor::Common
