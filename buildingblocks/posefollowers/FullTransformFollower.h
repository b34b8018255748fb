#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class GameObject;
}

namespace Fizzmoor::Common {

// Copies another object's world position, world rotation and local scale every frame, each when
// its flag is on, in that order. Main thread.
class FullTransformFollower : public engine::Component {
public:
    engine::Ref<engine::GameObject> inputTransform;
    bool followPosition = true;
    bool followRotation = true;
    bool followScale = true;

    void UpdatePosition();
    void UpdateRotation();
    void UpdateScale();

    void OnFrame() override;
};

}  // namespace Fizzmoor::Common
