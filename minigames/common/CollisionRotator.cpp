/*
 * Mirrors the target object through the sign of its x scale, so that it faces the side the
 * touching object is on.
 */
#include "minigames/common/CollisionRotator.h"

#include "engine/core/GameObject.h"
#include "engine/physics2d/Collider2D.h"
#include "engine/physics2d/Collision2D.h"

#include <cmath>

namespace Fizzmoor::Common {

void CollisionRotator::OnContactBegan2D(const engine::Collision2D& collision) {
    engine::GameObject* target = targetTransform.get();
    if (!target || !collision.gameObject) return;
    glm::vec3 scale = target->transform().localScale();
    const bool right = collision.gameObject->transform().position().x >= transform().position().x;
    // Taking the magnitude first keeps repeated hits from the same side from flipping it back: -2
    // becomes 2, and 2 stays 2.
    scale.x = right ? std::abs(scale.x) : -std::abs(scale.x);
    target->transform().SetLocalScale(scale);
}

}  // namespace Fizzmoor::Common
