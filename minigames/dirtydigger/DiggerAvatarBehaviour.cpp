/*
 * Joins a cave to a digger's effects: at start it hands the cave two callbacks, and each plays one
 * feedback at the spot the cave reports. caveMap is read just once, in OnStarted, so it must be
 * set before then.
 */
#include "minigames/dirtydigger/DiggerAvatarBehaviour.h"

#include "engine/anim/FeedbackPlayer.h"
#include "engine/core/GameObject.h"
#include "engine/physics3d/Collider3D.h"
#include "minigames/dirtydigger/CaveMap.h"

namespace Fizzmoor::DirtyDigger {

void DiggerAvatarBehaviour::OnCreated() { avatarCollider = GetComponent<engine::Collider3D>(); }

void DiggerAvatarBehaviour::OnStarted() {
    CaveMap* cave = caveMap.get();
    if (!cave) return;
    // The callbacks are held by the cave and can outlast this digger, so they test the reference
    // before use.
    engine::Ref<DiggerAvatarBehaviour> self(this);
    cave->rowHitForPlayer = [self](int player, const glm::vec3& position) {
        if (self) self->HandleRowHit(player, position);
    };
    cave->rowBrokenForPlayer = [self](int player, const glm::vec3& position) {
        if (self) self->HandleRowBroken(player, position);
    };
}

void DiggerAvatarBehaviour::HandleRowHit(int, const glm::vec3& position) {
    if (engine::FeedbackPlayer* feedback = rowHitFeedback.get()) feedback->PlayFeedbacks(position, 1.0f);
}

void DiggerAvatarBehaviour::HandleRowBroken(int, const glm::vec3& position) {
    if (engine::FeedbackPlayer* feedback = rowBrokenFeedback.get()) feedback->PlayFeedbacks(position, 1.0f);
}

}  // namespace Fizzmoor::DirtyDigger
