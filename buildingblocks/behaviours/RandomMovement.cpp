/*
 * Splits the steering between callbacks that share targetDestination and speed. The frame step
 * decides when a target is used up and draws another, the physics step drives the body and turns
 * it towards the target, and a contact overrides both with a target away from the surface. New
 * targets go through ChangeDestination, which also stamps the time that the edge test relies on.
 * Until the start has set a target, the frame and physics steps do nothing.
 */
#include "buildingblocks/behaviours/RandomMovement.h"

#include "engine/base/Random.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics2d/Collision2D.h"
#include "engine/time/Time.h"

#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>

#include <algorithm>
#include <cmath>

namespace Fizzmoor::Common {

namespace {

// Relies on the numeric order of the enumeration: each value is a further quarter turn, so 1 means
// 90 degrees.
float FacingOffset(RandomMovement::ReferenceDirection direction) {
    return 90.0f * static_cast<float>(static_cast<int>(direction));
}

// The facing axis of a body turned by `degrees`.
glm::vec2 FacingAxis(RandomMovement::ReferenceDirection direction, float degrees) {
    const float radians = glm::radians(degrees + FacingOffset(direction));
    return {std::cos(radians), std::sin(radians)};
}

// Turns the shorter way round: from 350 to 10 the difference of -340 becomes 20, and a maxDelta of
// 5 gives 355. A remainder within maxDelta is taken whole, so the turn does not overshoot. The
// result is not wrapped into 0 to 360.
float MoveTowardsAngle(float current, float target, float maxDelta) {
    float delta = std::fmod(target - current, 360.0f);
    if (delta > 180.0f) delta -= 360.0f;
    if (delta < -180.0f) delta += 360.0f;
    if (std::fabs(delta) <= maxDelta) return current + delta;
    return current + std::copysign(maxDelta, delta);
}

}  // namespace

bool RandomMovement::HasTarget() const {
    return std::isfinite(targetDestination.x) && std::isfinite(targetDestination.y);
}

glm::vec2 RandomMovement::ChooseTarget() const {
    if (setBoundaries) return {engine::Random::Range(minX, maxX), engine::Random::Range(minY, maxY)};
    const glm::vec2 velocity = mRigidbody ? mRigidbody->velocity() : glm::vec2(0.0f);
    // A draw above 0.5 makes the component negative. Moving up, y has an even chance of either
    // sign; otherwise its draw ends at 0.5 and the target stays above the origin. When not moving
    // right, x turns negative in 0.2 / 0.7, about 29 % of draws.
    const float rY = engine::Random::Range(0.0f, velocity.y > 0.0f ? 1.0f : 0.5f);
    const float rX = engine::Random::Range(0.0f, velocity.x > 0.0f ? 1.0f : 0.7f);
    // The added 1 keeps both components away from 0 when minimumSpeed is 0, so the vector can be
    // normalised.
    const float m1 = engine::Random::Range(minimumSpeed + 1.0f, maximumSpeed + 1.0f);
    const float m2 = engine::Random::Range(minimumSpeed + 1.0f, maximumSpeed + 1.0f);
    const glm::vec2 target{rX > 0.5f ? -m1 : m1, rY > 0.5f ? -m2 : m2};
    return glm::normalize(target);
}

void RandomMovement::ChangeDestination(glm::vec2 point) {
    targetDestination = point;
    lastTargetDestinationUpdateTime = engine::Time::time();
}

void RandomMovement::UpdateSpeedIfDue() {
    const double now = engine::Time::time();
    // nextSpeedUpdateTime begins at 0, so the call from the start draws a speed at once.
    if (now < nextSpeedUpdateTime) return;
    speed = engine::Random::Range(minimumSpeed, maximumSpeed);
    nextSpeedUpdateTime = now + engine::Random::Range(minimumSecondsBeforeChangeSpeed, maximumSecondsBeforeChangeSpeed);
}

float RandomMovement::HeadingTo(glm::vec2 target) const {
    const glm::vec3 position = transform().position();
    const glm::vec2 towards = target - glm::vec2(position.x, position.y);
    // Gives the body rotation at which the facing axis points at the target: straight up is 90
    // degrees, and with an offset of 90 the result is 0.
    return glm::degrees(std::atan2(towards.y, towards.x)) - FacingOffset(referenceDirection);
}

void RandomMovement::OnStarted() {
    mRigidbody = engine::Ref<engine::Rigidbody2D>(GetComponent<engine::Rigidbody2D>());
    ChangeDestination(ChooseTarget());
    UpdateSpeedIfDue();
}

void RandomMovement::OnFrame() {
    if (!HasTarget()) return;
    const glm::vec3 position = transform().position();
    const glm::vec2 here{position.x, position.y};
    // The arrival radius grows with the speed; at speed 4 a target within 2 units counts as
    // reached.
    if (glm::distance(here, targetDestination) <= speed * 0.5f) {
        ChangeDestination(ChooseTarget());
        return;
    }
    // The wait gives a body near the edge time to get away; without it a new target would be drawn
    // on every frame there.
    if (setBoundaries && engine::Time::time() - lastTargetDestinationUpdateTime > 1.0) {
        const float toEdgeX = std::min(std::fabs(here.x - minX), std::fabs(maxX - here.x));
        const float toEdgeY = std::min(std::fabs(here.y - minY), std::fabs(maxY - here.y));
        if (toEdgeX <= speed * 0.2f || toEdgeY <= speed * 0.2f) ChangeDestination(ChooseTarget());
    }
}

void RandomMovement::OnPhysicsStep() {
    if (!HasTarget() || !mRigidbody) return;
    rotationAngle = HeadingTo(targetDestination);
    UpdateSpeedIfDue();
    const float current = mRigidbody->rotation();
    // Moves along the present facing, not straight at the target, so the path bends as the
    // rotation catches up.
    mRigidbody->SetVelocity(FacingAxis(referenceDirection, current) * speed);
    mRigidbody->MoveRotation(MoveTowardsAngle(current, rotationAngle, rotationSpeed));
}

void RandomMovement::OnContactBegan2D(const engine::Collision2D& collision) {
    if (collision.contacts.empty()) return;
    const glm::vec2 normal = collision.contacts.front().normal;
    if (glm::length(normal) <= 0.0f) return;
    const glm::vec3 position = transform().position();
    // Aims one second of travel away from the surface; the clamp below keeps that point inside the
    // rectangle.
    glm::vec2 target = glm::vec2(position.x, position.y) + glm::normalize(normal) * speed;
    if (setBoundaries) target = {std::clamp(target.x, minX, maxX), std::clamp(target.y, minY, maxY)};
    ChangeDestination(target);
    rotationAngle = HeadingTo(target);
    const glm::vec3 towards = glm::vec3(target, 0.0f) - position;
    if (mRigidbody && glm::length(towards) > 0.0f) {
        mRigidbody->SetVelocity(glm::vec2(glm::normalize(towards)) * speed);
        // Set outright, not limited by rotationSpeed, because the next physics step drives along
        // the facing and would otherwise head back into the surface.
        mRigidbody->SetRotation(rotationAngle);
    }
}

}  // namespace Fizzmoor::Common
