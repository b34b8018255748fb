#pragma once

#include "engine/anim/Animator.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/physics2d/Rigidbody2D.h"

#include <vector>

namespace Fizzmoor::Common {

// Writes its own 2D body's velocity into animators every frame: "speedX"/"speedY" (absolute),
// "velocityX"/"velocityY", and the integer directions "directionX"/"directionY" (0 when the
// component is at most maxSpeedConsideredIdle, else its sign).
class VelocityBasedAnimationTrigger : public engine::Component {
public:
    std::vector<engine::Ref<engine::Animator>> animators;
    bool emitSpeed = false;
    bool emitVelocity = false;
    bool emitDirection = false;
    float maxSpeedConsideredIdle = 0.01f;

    void OnCreated() override;
    void OnFrame() override;

private:
    engine::Ref<engine::Rigidbody2D> body_;
};

}  // namespace Fizzmoor::Common
