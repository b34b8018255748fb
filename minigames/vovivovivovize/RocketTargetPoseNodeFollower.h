#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "gameruntime/definitions/CustomLabel.h"

#include <glm/vec3.hpp>

namespace engine {
class Rigidbody2D;
}

namespace Fizzmoor::RocketWrangler {

// The hit marker of a rocket: a trigger on an object tagged "Target" whose body trails the attacked
// body point by critically damped smoothing. Main thread.
class RocketTargetPoseNodeFollower : public engine::Component {
public:
    static constexpr const char* kTag = "Target";

    float dampingTimeWindow = 0.1f;
    engine::Ref<engine::GameObject> inputNodeGO;
    Fizzmoor::Common::CustomLabel::Key nodeKey = Fizzmoor::Common::CustomLabel::Key::Nose;
    glm::vec3 velocity{0.0f};

    void OnCreated() override;
    void OnFrame() override;
    void TriggerDestroyTarget();

private:
    engine::Rigidbody2D* body_ = nullptr;
};

}  // namespace Fizzmoor::RocketWrangler
