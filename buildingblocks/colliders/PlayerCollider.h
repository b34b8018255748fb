#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

namespace Fizzmoor::Common {

// Pins this object (and its optional debug view) onto a body-point object every frame, and on
// its first frame may set the radius of the body point's circle collider. Main thread.
class PlayerCollider : public engine::Component {
public:
    // A body-point object with a CircleCollider2D.
    engine::Ref<engine::GameObject> poseNode;
    engine::Ref<engine::GameObject> debugView;
    // 0 or less keeps the collider's own radius.
    float colliderRadius = 0.0f;

    void OnStarted() override;
    void OnFrame() override;
};

}  // namespace Fizzmoor::Common
