#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/reactive/Event.h"
#include "gameruntime/definitions/ObjectLabel.h"

#include <cstdint>
#include <vector>

namespace Fizzmoor::Common {

class HealthPoints;

// Reports the strength of accepted 2D contacts: the sum of the floored normal impulses of the
// contact points, times `multiplier`, once it reaches forceThreshold. With accepted labels the
// other object must carry an ObjectLabel: with And all of its labels must be accepted, with Or at
// least one. Disabled contacts are ignored.
class CollisionForce : public engine::Component {
public:
    enum class LogicalOperator : int32_t { And = 0, Or = 1 };

    // The last reported strength.
    int impulse = 0;
    int multiplier = 1;
    int forceThreshold = 0;
    std::vector<ObjectLabel::Key> acceptedColliders;
    LogicalOperator logicalOperator = LogicalOperator::And;
    // Scene-bound: the strength.
    engine::Event<int> didCollideWithForce;
    // When set, an accepted other object with labels becomes these hit points' last attacker.
    engine::Ref<HealthPoints> updateLastAttacker;

    void OnContactBegan2D(const engine::Collision2D& collision) override;
};

}  // namespace Fizzmoor::Common
