#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class GameObject;
}

namespace Fizzmoor::Common {

// The water balloon's splash: shown while it overlaps an object tagged "Wall" (the end of any
// such overlap hides it); other objects are ignored.
class WaterSplashTrigger : public engine::Component {
public:
    static constexpr const char* kWallTag = "Wall";

    engine::Ref<engine::GameObject> waterSplashEffects;

    void OnOverlapBegan2D(engine::Collider2D& other) override;
    void OnOverlapEnded2D(engine::Collider2D& other) override;
};

}  // namespace Fizzmoor::Common
