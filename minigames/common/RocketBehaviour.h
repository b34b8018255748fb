#pragma once

#include "engine/core/Component.h"
#include "engine/core/Prefab.h"
#include "engine/core/Ref.h"

#include <glm/vec3.hpp>

#include <optional>

namespace engine {
class Rigidbody2D;
}

namespace Fizzmoor::Common {

// A rocket sent at a point: when it starts it mirrors its artwork for targets left of the middle,
// turns towards the target and flies there at `speed`; every overlap with an active, enabled
// collider makes an explosion at the target. It never removes itself. Main thread.
class RocketBehaviour : public engine::Component {
public:
    // Set by its creator before the rocket's first frame.
    glm::vec3 targetCoordinate{0.0f};
    engine::Ref<engine::Rigidbody2D> rb2d;
    std::optional<engine::Prefab> explosionTemplate;
    float speed = 1.0f;

    void OnCreated() override;
    void OnStarted() override;
    void OnOverlapBegan2D(engine::Collider2D& other) override;
};

}  // namespace Fizzmoor::Common
