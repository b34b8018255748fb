/*
 * Turns a log's contacts into damage and decides how the log ends. Overlaps report a reached
 * target; solid contacts end it at a boundary or wall, or go on to the damage step, which may kill
 * it in one blow, wear down its hit points or fix it to the body that struck it.
 * `preparingToDestroy` latches the outcome: once set, neither contact handler raises another event
 * or deals more damage. The last player to hit is remembered for the shards.
 */
#include "minigames/logbreaker/LogBehaviour.h"

#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/physics2d/Collider2D.h"
#include "engine/physics2d/Collision2D.h"
#include "engine/physics2d/FixedJoint2D.h"
#include "engine/physics2d/Rigidbody2D.h"
#include "gameruntime/scores/HealthPoints.h"
#include "minigames/common/ShardsBehaviour.h"

#include <fmt/format.h>

#include <cmath>

namespace Fizzmoor::LogBreaker {

using Fizzmoor::Common::ObjectLabel;

void LogBehaviour::OnStarted() {
    if (!healthPoints) {
        engine::LogError(fmt::format("LogBehaviour: {} has no hit points; it breaks at its first touch",
                                     gameObject().GetSceneObjectPath()));
    }
}

// A missing hit-points component counts as none left, and so does a log that has died, whatever
// its current health says.
bool LogBehaviour::HasHitPointsLeft() const {
    const Fizzmoor::Common::HealthPoints* health = healthPoints.get();
    return health && !health->hasDied && health->currentHealth > 0;
}

void LogBehaviour::OnOverlapBegan2D(engine::Collider2D& other) {
    if (!other.enabled()) return;
    // Tested before the tag, so a spent log is marked for destruction by whatever it overlaps and
    // does not report a target.
    if (!HasHitPointsLeft()) {
        preparingToDestroy = true;
        return;
    }
    if (preparingToDestroy || !other.CompareTag(kTargetTag)) return;
    onHitTarget.Invoke();
    preparingToDestroy = true;
}

void LogBehaviour::OnContactBegan2D(const engine::Collision2D& collision) {
    if (!collision.enabled) return;
    if (!HasHitPointsLeft()) {
        preparingToDestroy = true;
        return;
    }
    if (preparingToDestroy || !collision.collider) return;
    const engine::Collider2D& other = *collision.collider;
    if (other.CompareTag(kBoundaryTag) || other.CompareTag(kWallTag)) {
        onDeathByBoundary.Invoke();
        preparingToDestroy = true;
        return;
    }
    // A free log takes damage only from the players' objects; once it is fixed to one, a contact
    // with anything else hurts it too.
    if (other.CompareTag(kPlayerOneTag) || other.CompareTag(kPlayerTwoTag) || fixedJoint) HandleCollision(collision);
}

int LogBehaviour::DamageOf(const engine::Collision2D& collision) const {
    int sum = 0;
    for (const engine::ContactPoint2D& point : collision.contacts) {
        // Each contact is rounded down before summing, so light touches count for nothing:
        // impulses of 2.7, 1.9 and 0.8 give 2 + 1 + 0 = 3, then times the multiplier.
        sum += static_cast<int>(std::floor(point.normalImpulse));
    }
    return sum * multiplier;
}

void LogBehaviour::HandleCollision(const engine::Collision2D& collision) {
    if (collision.contacts.empty()) return;
    Fizzmoor::Common::HealthPoints* health = healthPoints.get();
    const int damage = DamageOf(collision);
    // A stuck log only loses hit points; it cannot be killed by one blow, credited to another
    // player or given a second joint.
    if (fixedJoint) {
        if (health) health->UpdateHP(-damage);
        return;
    }
    if (collision.gameObject) {
        if (const auto* labels = collision.gameObject->GetComponent<ObjectLabel>()) {
            // The labels go in before the damage, because UpdateHP may raise the death event at
            // once and its listeners need to know who struck.
            if (health) health->UpdateLastHitByObjectLabels(labels->labels);
            for (ObjectLabel::Key key : labels->labels) {
                // The first player label in the list wins; a hit without one leaves the earlier
                // player credited.
                if (key == ObjectLabel::Key::PlayerOne || key == ObjectLabel::Key::PlayerTwo) {
                    lastHitPlayerLabel = key;
                    break;
                }
            }
        }
    }
    // A one-shot kill returns before UpdateHP, so it raises its own event and leaves the hit
    // points as they were.
    if (static_cast<float>(damage) >= oneShotKillThreshold) {
        onDeathByOneShot.Invoke();
        preparingToDestroy = true;
        return;
    }
    if (health) health->UpdateHP(-damage);
    if (static_cast<float>(damage) < stickToAxeThreshold) return;
    // Both anchors describe this one world point, each in its own body's space, so the joint holds
    // the log where it was struck.
    const glm::vec2 point = collision.contacts.front().point;
    auto& joint = gameObject().AddComponent<engine::FixedJoint2D>();
    joint.SetAutoConfigureConnectedAnchor(false);
    const glm::vec3 own = transform().InverseTransformPoint({point, 0.0f});
    joint.SetAnchor({own.x, own.y});
    if (engine::Rigidbody2D* body = collision.rigidbody) {
        joint.SetConnectedBody(body);
        const glm::vec3 theirs = body->transform().InverseTransformPoint({point, 0.0f});
        joint.SetConnectedAnchor({theirs.x, theirs.y});
    } else {
        // With no body to attach to, the anchor stays in world coordinates.
        joint.SetConnectedAnchor(point);
    }
    fixedJoint = &joint;
}

void LogBehaviour::SpawnPlankShards(bool isFromOneHit) {
    // The shards carry the player's label, so a log that no player has hit scatters none.
    if (!lastHitPlayerLabel) {
        engine::LogWarning(kNoPlayerLabel);
        return;
    }
    int count = engine::Random::Range(1, 4);
    if (isFromOneHit) count += engine::Random::Range(8, 15);
    const glm::vec3 at = transform().position();
    Fizzmoor::Common::ShardsBehaviour::Scatter(*gameObject().scene(), isFromOneHit ? oneShotKillShards : normalBreakShards,
                                               count, {at.x, at.y}, *lastHitPlayerLabel);
}

}  // namespace Fizzmoor::LogBreaker
