#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <array>
#include <memory>

namespace engine {
class GameObject;
class Tweener;
}  // namespace engine

namespace Fizzmoor::Common {

class AnimatorController;

// Scene content of the box pick: each time its object becomes active the three boxes change
// places for `duration` seconds; at the end the relay publishes its animation event.
class BoxShuffle : public engine::Component {
public:
    std::array<engine::Ref<engine::GameObject>, 3> boxes;
    engine::Ref<AnimatorController> relay;
    float duration = 2.4f;
    int swaps = 4;

    void OnActivated() override;
    void OnDeactivated() override;

private:
    void Swap(int step);

    std::shared_ptr<engine::Tweener> tween_;
};

}  // namespace Fizzmoor::Common
