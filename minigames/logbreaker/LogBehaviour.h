#pragma once

#include "engine/core/Component.h"
#include "engine/core/Prefab.h"
#include "engine/core/Ref.h"
#include "engine/reactive/Event.h"
#include "gameruntime/definitions/ObjectLabel.h"

#include <optional>
#include <vector>

namespace engine {
class Collider2D;
class FixedJoint2D;
struct Collision2D;
}  // namespace engine

namespace Fizzmoor::Common {
class HealthPoints;
}

namespace Fizzmoor::LogBreaker {

// A log on a belt that the players chop with their axes. Each axe hit deals the sum of the floored
// normal impulses of its contact points times `multiplier`; a hit of at least
// `oneShotKillThreshold` kills the log at once, one of at least `stickToAxeThreshold` makes it
// stick to the axe (every later contact then damages it). A log reaching the end of its belt
// ("Boundary" or "Wall") or a target area is finished; a finished log ignores further hits.
class LogBehaviour : public engine::Component {
public:
    static constexpr const char* kTargetTag = "Target";
    static constexpr const char* kBoundaryTag = "Boundary";
    static constexpr const char* kWallTag = "Wall";
    static constexpr const char* kPlayerOneTag = "Player One";
    static constexpr const char* kPlayerTwoTag = "Player Two";
    static constexpr const char* kNoPlayerLabel =
        "Plank destroyed, but no player label associated. Returning without adding shards.";

    float stickToAxeThreshold = 0.0f;
    float oneShotKillThreshold = 0.0f;
    engine::Ref<Fizzmoor::Common::HealthPoints> healthPoints;
    std::vector<engine::Prefab> normalBreakShards;
    std::vector<engine::Prefab> oneShotKillShards;
    engine::Event<> onDeathByOneShot;
    engine::Event<> onDeathByBoundary;
    engine::Event<> onHitTarget;
    int multiplier = 1;
    engine::Ref<engine::FixedJoint2D> fixedJoint;
    bool preparingToDestroy = false;
    std::optional<Fizzmoor::Common::ObjectLabel::Key> lastHitPlayerLabel;

    // The damage of one contact: sum of floor(normal impulse) over its points, times `multiplier`.
    int DamageOf(const engine::Collision2D& collision) const;
    void HandleCollision(const engine::Collision2D& collision);
    void SpawnPlankShards(bool isFromOneHit);

    void OnStarted() override;
    void OnOverlapBegan2D(engine::Collider2D& other) override;
    void OnContactBegan2D(const engine::Collision2D& collision) override;

private:
    bool HasHitPointsLeft() const;
};

}  // namespace Fizzmoor::LogBreaker
