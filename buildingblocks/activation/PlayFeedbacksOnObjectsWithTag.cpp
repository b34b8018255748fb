/*
 * Looks the tagged objects up afresh on each call, so no list can go stale, and passes over those
 * without a feedback player.
 */
#include "buildingblocks/activation/PlayFeedbacksOnObjectsWithTag.h"

#include "engine/anim/FeedbackPlayer.h"
#include "engine/core/GameObject.h"

namespace Fizzmoor::Common {

void PlayFeedbacksOnObjectsWithTag::FindAndPlayFeedbacks() {
    for (engine::GameObject* object : engine::GameObject::FindGameObjectsWithTag(objectTag)) {
        if (auto* feedback = object->GetComponent<engine::FeedbackPlayer>()) feedback->PlayFeedbacks();
    }
}

}  // namespace Fizzmoor::Common
