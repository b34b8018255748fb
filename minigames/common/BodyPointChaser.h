#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <glm/vec2.hpp>

#include <vector>

namespace engine {
class GameObject;
class Rigidbody2D;
}  // namespace engine

namespace Fizzmoor::Common {

// Moves a kinematic 2D body after body points: every physics step its velocity takes it to the
// midpoint of the points shown (detected) plus `offset` within the step, at most `maxSpeed`, so
// what it hits feels the body's speed. With no point shown it stops where it is.
class BodyPointChaser : public engine::Component {
public:
    std::vector<engine::Ref<engine::GameObject>> points;
    engine::Ref<engine::Rigidbody2D> body;
    glm::vec2 offset{0.0f};
    float maxSpeed = 25.0f;

    // The midpoint of the points shown; false when none is.
    bool Target(glm::vec2& target) const;

    void OnPhysicsStep() override;
};

}  // namespace Fizzmoor::Common
