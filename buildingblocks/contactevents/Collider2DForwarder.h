#pragma once

#include "engine/core/Component.h"
#include "engine/physics2d/Collider2D.h"
#include "engine/physics2d/Collision2D.h"
#include "engine/reactive/Event.h"

namespace Fizzmoor::Common {

// Forwards every 2D contact and overlap of its object that begins to scene-bound events. The
// contact record is valid only during the call.
class Collider2DForwarder : public engine::Component {
public:
    engine::Event<const engine::Collision2D&> onCollisionEnter;
    engine::Event<engine::Collider2D&> onTriggerEnter;

    void OnContactBegan2D(const engine::Collision2D& collision) override { onCollisionEnter.Invoke(collision); }
    void OnOverlapBegan2D(engine::Collider2D& other) override { onTriggerEnter.Invoke(other); }
};

}  // namespace Fizzmoor::Common
