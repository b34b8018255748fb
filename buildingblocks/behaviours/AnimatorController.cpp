/*
 * Binds two animation event names to methods that pass the event on, first to a broker and then to
 * a wired event.
 */
#include "buildingblocks/behaviours/AnimatorController.h"

namespace Fizzmoor::Common {

AnimatorController::AnimatorController() {
    // Clips refer to these strings, so they must stay as they are even if the methods are renamed.
    RegisterAnimationEvent("OnAnimationEventTriggered", [this](const engine::AnimationEvent&) { OnAnimationEventTriggered(); });
    RegisterAnimationEvent("OnAnimationEventTriggeredWithName", [this](const engine::AnimationEvent& event) {
        OnAnimationEventTriggeredWithName(event.stringParameter);
    });
}

void AnimatorController::OnAnimationEventTriggered() {
    onAnimationEventTriggered.Publish(EmptyMessage{});
    onAnimationEventTriggeredWiredEvent.Invoke();
}

void AnimatorController::OnAnimationEventTriggeredWithName(const std::string& eventName) {
    onAnimationEventTriggeredWithName.Publish(eventName);
    onAnimationEventTriggeredWithNameWiredEvent.Invoke(eventName);
}

}  // namespace Fizzmoor::Common
