/*
 * Starts a puck's removal by playing its feedback sequence; nothing here removes the object
 * itself, so without a sequence only a warning is logged.
 */
#include "minigames/common/Puck.h"

#include "engine/anim/FeedbackPlayer.h"
#include "engine/base/Log.h"
#include "engine/core/GameObject.h"

namespace Fizzmoor::Common {

void Puck::Destroy() {
    if (engine::FeedbackPlayer* feedbacks = onDestroyFeedbacks.get()) {
        feedbacks->PlayFeedbacks();
    } else {
        engine::LogWarning("Puck " + gameObject().GetSceneObjectPath() + ": no destruction sequence, the puck stays");
    }
}

}  // namespace Fizzmoor::Common
