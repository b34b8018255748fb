#pragma once

#include "engine/anim/AnimationEventReceiver.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "minigames/copycat/StageLifecycleState.h"

#include <functional>

namespace engine {
class Animator;
}

namespace Fizzmoor::CopyCat {

// Sits on the object of the stage's state machine and passes its animation events
// ("StateChanged", the state in the event's int) to one callback.
class CopyCatStageLifecycleManager : public engine::Component, public engine::AnimationEventReceiver {
public:
    static constexpr const char* kEventName = "StateChanged";

    // The state machine on this object; taken at creation when not set.
    engine::Ref<engine::Animator> animator;
    std::function<void(engine::Animator*, StageLifecycleState)> animationStateChanged;

    CopyCatStageLifecycleManager();

    // Calls animationStateChanged(animator, newState) when a callback is set.
    void StateChanged(StageLifecycleState newState);

    void OnCreated() override;
};

}  // namespace Fizzmoor::CopyCat
