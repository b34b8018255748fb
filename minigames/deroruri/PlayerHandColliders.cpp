/*
 * Joins the slap events of both hands into one award per fish. OnCreated subscribes to the hands,
 * so they must be assigned by then; the ids already paid for are shared between them.
 */
#include "minigames/deroruri/PlayerHandColliders.h"

#include "engine/physics2d/Collider2D.h"
#include "minigames/deroruri/HandCollider.h"

namespace Fizzmoor::DeroRuri {

void PlayerHandColliders::OnCreated() {
    for (HandCollider* hand : {leftHandCollider.get(), rightHandCollider.get()}) {
        if (!hand) continue;
        // Captures a Ref instead of this, so a slap reported after this component is gone does
        // nothing.
        hand->fishSlapped.Add([self = engine::Ref<PlayerHandColliders>(this)](int fish, glm::vec2 at) {
            if (PlayerHandColliders* hands = self.get()) hands->HandleFishSlapped(fish, at);
        });
    }
}

void PlayerHandColliders::HandleFishSlapped(int fishObjectId, glm::vec2 position) {
    // insert gives false for an id already present, which ends a repeated slap here.
    if (!awardedPointsForFishSlap.insert(fishObjectId).second) return;
    fishSlapAwarded.Invoke(playerIndex, position);
}

void PlayerHandColliders::UpdateColliderStates() {
    if (leftHandCollider) leftHandCollider->UpdateColliderState(playerIndex);
    if (rightHandCollider) rightHandCollider->UpdateColliderState(playerIndex);
}

std::array<engine::Collider2D*, 2> PlayerHandColliders::GetColliders() const {
    return {leftHandCollider ? leftHandCollider->mCollider.get() : nullptr,
            rightHandCollider ? rightHandCollider->mCollider.get() : nullptr};
}

}  // namespace Fizzmoor::DeroRuri
