/*
 * Finds the chopper's body and sound on its own object, passes lift impulses to the body and
 * limits its speed.
 */
#include "minigames/chopperrace/ChopperBehavior.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/physics2d/Rigidbody2D.h"

#include <cmath>

namespace Fizzmoor::ChopperRace {

void ChopperBehavior::OnCreated() {
    body = GetComponent<engine::Rigidbody2D>();
    audioSource = GetComponent<engine::AudioSource>();
}

void ChopperBehavior::ApplyForce(glm::vec2 impulse) {
    if (body) body->AddForce(impulse * kImpulseScale, engine::ForceMode2D::Impulse);
}

void ChopperBehavior::OnPhysicsStep() {
    if (!clampVelocity || !body || !config) return;
    const glm::vec2 v = body->velocity();
    const float speed = std::sqrt(v.x * v.x + v.y * v.y);
    // Limits the length of the whole velocity and keeps its direction: with a cap of 0.25, (0.3,
    // 0.4) becomes (0.15, 0.2).
    if (speed > config->maximumVelocityY && speed > 0.0f) body->SetVelocity(v * (config->maximumVelocityY / speed));
}

}  // namespace Fizzmoor::ChopperRace
