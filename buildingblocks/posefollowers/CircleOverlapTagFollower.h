#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <array>
#include <limits>
#include <string>

namespace engine {
class Collider2D;
class GameObject;
class Rigidbody2D;
}  // namespace engine

namespace Fizzmoor::Common {

// Chases, through its 2D rigid body, the nearest object tagged `objectTag` within `castRadius`
// of `center` (at most 20 overlapping colliders are looked at per frame); without one it hovers
// 1 unit above the centre and 2 to one side, switching sides every 1.5 to 2 s of game time.
// Main thread.
class CircleOverlapTagFollower : public engine::Component {
public:
    static constexpr float DAMPING_TIME_WINDOW = 0.01f;
    static constexpr float IDLE_TRANSFORM_INTERVAL_LOWER = 1.5f;
    static constexpr float IDLE_TRANSFORM_INTERVAL_UPPER = 2.0f;
    static constexpr int kMaxResults = 20;

    engine::Ref<engine::GameObject> center;
    std::string objectTag;
    float castRadius = 5.0f;
    std::array<engine::Collider2D*, kMaxResults> raycastResults{};
    engine::Ref<engine::Rigidbody2D> mRigidbody2D;
    glm::vec3 velocity{0.0f};
    glm::vec2 posToMove{0.0f};
    float lastIdleTransformUpdateTime = -std::numeric_limits<float>::infinity();
    float idleTransformInterval = IDLE_TRANSFORM_INTERVAL_LOWER;

    // A new wandering interval, uniform in [1.5, 2.0] seconds.
    void SetNextIdleTransitionInterval();

    void OnStarted() override;
    void OnFrame() override;
};

}  // namespace Fizzmoor::Common
