/*
 * Filters a beginning contact by labels and strength, then pushes the body and fires the feedback.
 * Only the first contact point counts, for both the strength and the direction.
 */
#include "buildingblocks/behaviours/BouncyBehavior.h"

#include "engine/base/Log.h"
#include "engine/core/GameObject.h"
#include "engine/physics2d/Collision2D.h"
#include "engine/physics2d/Rigidbody2D.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

namespace Fizzmoor::Common {

bool BouncyBehavior::Accepts(const engine::GameObject& other) const {
    if (acceptedColliders.empty()) return true;
    const ObjectLabel* label = other.GetComponent<ObjectLabel>();
    // With a filter set, an object that has no label component is refused under either operator.
    if (!label) return false;
    const auto listed = [this](ObjectLabel::Key key) {
        return std::find(acceptedColliders.begin(), acceptedColliders.end(), key) != acceptedColliders.end();
    };
    switch (logicalOperator) {
        case LogicalOperator::And:
            return std::all_of(label->labels.begin(), label->labels.end(), listed);
        case LogicalOperator::Or:
            return std::any_of(label->labels.begin(), label->labels.end(), listed);
    }
    throw std::out_of_range("BouncyBehavior: logical operator " + std::to_string(static_cast<int>(logicalOperator)));
}

void BouncyBehavior::OnContactBegan2D(const engine::Collision2D& collision) {
    if (!collision.gameObject || !Accepts(*collision.gameObject)) return;
    if (collision.contacts.empty()) return;
    const engine::ContactPoint2D& contact = collision.contacts.front();
    // Rounded down before the comparison: an impulse of 4.9 counts as 4 and misses a threshold of
    // 5.
    const int impulse = static_cast<int>(std::floor(contact.normalImpulse));
    if (impulse < forceThreshold) return;
    // A normal of (0, -1) gives (0, 2), a sideways (1, 0) gives (-1, 1), and (0, 1) gives no kick
    // at all.
    const glm::vec2 direction{-contact.normal.x, 1.0f - contact.normal.y};
    engine::LogDebug("BouncyBehavior: bounce (" + std::to_string(direction.x) + ", " + std::to_string(direction.y) +
                     "), impulse " + std::to_string(impulse));
    if (auto* body = GetComponentInParent<engine::Rigidbody2D>()) {
        body->AddForce(direction * bounceForce, engine::ForceMode2D::Impulse);
    }
    // Fires even when no body was found to push.
    bounceFeedbacks.Invoke();
}

}  // namespace Fizzmoor::Common
