#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

#include <glm/vec3.hpp>

namespace engine {
class Rigidbody;
}

namespace Fizzmoor::ShakeItOff {

// The anchor a creature is joined to: a 3D body that trails its body point by critically damped
// smoothing, through its velocity. Main thread.
class StickyAttackerPoseNodeFollower : public engine::Component {
public:
    static constexpr float dampingTimeWindow = 0.05f;

    engine::Ref<engine::GameObject> inputNodeGO;
    glm::vec3 velocity{0.0f};

    void OnCreated() override;
    void OnFrame() override;
    engine::Rigidbody* body() const { return body_; }

private:
    engine::Rigidbody* body_ = nullptr;
};

}  // namespace Fizzmoor::ShakeItOff
