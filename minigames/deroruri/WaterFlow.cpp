/*
 * Makes a body act as a current by a jump and a move back in each physics step, along the body's
 * own right direction.
 */
#include "minigames/deroruri/WaterFlow.h"

#include "engine/base/Log.h"
#include "engine/core/GameObject.h"
#include "engine/physics2d/Rigidbody2D.h"
#include "engine/time/Time.h"

#include <fmt/format.h>
#include <glm/trigonometric.hpp>

#include <cmath>

namespace Fizzmoor::DeroRuri {

void WaterFlow::OnCreated() {
    body_ = GetComponent<engine::Rigidbody2D>();
    if (!body_) engine::LogError(fmt::format("WaterFlow: no 2D body on {}", gameObject().GetSceneObjectPath()));
}

void WaterFlow::OnPhysicsStep() {
    if (!body_) return;
    const glm::vec2 p = body_->position();
    // The body's right direction, from its rotation.
    const float angle = glm::radians(body_->rotation());
    const glm::vec2 right(std::cos(angle), std::sin(angle));
    // p is read before the jump, so the body returns to its start and does not creep. With speed 1
    // and a 0.02 s step it is put 0.02 ahead.
    body_->SetPosition(p + engine::Time::fixedDeltaTime() * speed * right);
    body_->MovePosition(p);
}

}  // namespace Fizzmoor::DeroRuri
