#pragma once

#include "foundation/messaging/AsyncMessageBroker.h"
#include "foundation/views/EmptyMessage.h"
#include "engine/anim/AnimationEventReceiver.h"
#include "engine/anim/Animator.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/reactive/Event.h"

#include <string>

namespace Fizzmoor::Common {

// A relay, not an animator: republishes the keyframe events of `animator`'s clips (which call
// these methods by name) on two brokers for code and two events for scene wiring, brokers first.
// Main thread, inside the animator's update.
class AnimatorController : public engine::Component, public engine::AnimationEventReceiver {
public:
    engine::Ref<engine::Animator> animator;
    AsyncMessageBroker<EmptyMessage> onAnimationEventTriggered;
    AsyncMessageBroker<std::string> onAnimationEventTriggeredWithName;
    engine::Event<> onAnimationEventTriggeredWiredEvent;
    engine::Event<std::string> onAnimationEventTriggeredWithNameWiredEvent;

    AnimatorController();

    void OnAnimationEventTriggered();
    void OnAnimationEventTriggeredWithName(const std::string& eventName);
};

}  // namespace Fizzmoor::Common
