#pragma once

#include "gameruntime/definitions/ObjectLabel.h"
#include "engine/core/Component.h"
#include "engine/reactive/Event.h"

#include <glm/vec2.hpp>

#include <cstdint>
#include <vector>

namespace Fizzmoor::Common {

// Kicks the nearest 2D body of its object (or a parent) up and away from a contact that begins
// with an accepted object and a normal impulse of at least forceThreshold (floored). Main thread,
// from the contact callbacks.
class BouncyBehavior : public engine::Component {
public:
    enum class LogicalOperator : int32_t { And = 0, Or = 1 };

    // Empty: every object is accepted. And: each label of the other object is listed (an object
    // without labels passes); Or: at least one is.
    std::vector<ObjectLabel::Key> acceptedColliders;
    LogicalOperator logicalOperator = LogicalOperator::And;
    // Scales the kick (-normal.x, 1 - normal.y) per axis.
    glm::vec2 bounceForce{0.0f};
    int32_t forceThreshold = 0;
    // Scene-bound feedback.
    engine::Event<> bounceFeedbacks;

    // Throws std::out_of_range for an operator outside the enumeration.
    bool Accepts(const engine::GameObject& other) const;

    void OnContactBegan2D(const engine::Collision2D& collision) override;
};

}  // namespace Fizzmoor::Common
