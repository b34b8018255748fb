/*
 * Turns one contact into a whole-number strength. The label filter comes first, then the
 * last-attacker update, then the sum, the threshold and the event, so an early return skips
 * everything after it.
 */
#include "buildingblocks/contactevents/CollisionForce.h"

#include "engine/core/GameObject.h"
#include "engine/physics2d/Collider2D.h"
#include "engine/physics2d/Collision2D.h"
#include "gameruntime/scores/HealthPoints.h"

#include <algorithm>
#include <cmath>

namespace Fizzmoor::Common {

void CollisionForce::OnContactBegan2D(const engine::Collision2D& collision) {
    if (!collision.enabled) return;
    engine::GameObject* other = collision.gameObject;
    if (!other && collision.collider) other = &collision.collider->gameObject();
    ObjectLabel* labels = other ? other->GetComponent<ObjectLabel>() : nullptr;
    if (!acceptedColliders.empty()) {
        if (!labels) return;
        const auto accepted = [this](ObjectLabel::Key key) {
            return std::find(acceptedColliders.begin(), acceptedColliders.end(), key) != acceptedColliders.end();
        };
        if (logicalOperator == LogicalOperator::And) {
            // The test runs over the other object's labels, not the accepted list: accepted
            // {PlayerOne, Ball} takes {Ball} but refuses {Ball, Red}.
            if (!std::all_of(labels->labels.begin(), labels->labels.end(), accepted)) return;
        } else if (!std::any_of(labels->labels.begin(), labels->labels.end(), accepted)) {
            return;
        }
    }
    // Placed before the threshold test, so a hit too weak to be reported still counts as the last
    // attack.
    if (HealthPoints* hitPoints = updateLastAttacker.get(); hitPoints && labels) {
        hitPoints->UpdateLastHitByObjectLabels(labels->labels);
    }
    int total = 0;
    // Each point is floored before adding: 1.9 and 2.9 give 1 + 2 = 3.
    for (const engine::ContactPoint2D& point : collision.contacts) total += static_cast<int>(std::floor(point.normalImpulse));
    if (total < forceThreshold) return;
    impulse = total * multiplier;
    didCollideWithForce.Invoke(impulse);
}

}  // namespace Fizzmoor::Common
