#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

#include <vector>

namespace engine {
class Collider2D;
}

namespace Fizzmoor::RezOzovida {

// Makes a pick swing again before it hits the same block again: once its collider touches a block,
// the two pass through each other until the pick has drawn back `clearance` world units beyond
// touching distance. A hand resting or jittering on a block so counts one hit, not one per frame.
// Needs the pick's Collider2D on its object. Main thread.
class PickRecoil : public engine::Component {
public:
    // Centre distance of a touch: half a block's side and the pick's radius.
    float touchDistance = 1.1f;
    float clearance = 2.5f;

    void OnCreated() override;
    void OnContactBegan2D(const engine::Collision2D& collision) override;
    void OnPhysicsStep() override;

    // Blocks the pick passes through now.
    size_t recoiling() const { return recoiling_.size(); }

private:
    struct Recoil {
        engine::Ref<engine::GameObject> block;
        engine::Ref<engine::Collider2D> collider;
    };
    engine::Collider2D* own_ = nullptr;
    std::vector<Recoil> recoiling_;
};

}  // namespace Fizzmoor::RezOzovida
