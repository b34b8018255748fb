#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/reactive/Event.h"

namespace engine {
class Collider2D;
class GameObject;
}  // namespace engine

namespace Fizzmoor::Common {
class HealthPoints;
}

namespace Fizzmoor::LettuceLion {

// The lettuce a lion holds in its mouth: eaten when its hit points run out; it tells its
// subscribers when it leaves the mouth area (an overlap with an object tagged "Nest" ends).
class LettuceEdibleBehaviour : public engine::Component {
public:
    static constexpr const char* kNestTag = "Nest";

    engine::Ref<Fizzmoor::Common::HealthPoints> healthPoints;
    engine::Event<engine::GameObject&> onLeftNest;

    void OnOverlapEnded2D(engine::Collider2D& other) override;
};

}  // namespace Fizzmoor::LettuceLion
