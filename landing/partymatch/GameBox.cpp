/*
 * Gives one box its game icon and plays its break. Setup stores the group and an index; a break
 * reports that index to the group, then picks the feedback by whether the box has content. The
 * group calls back into DisableCollision once a pick counts.
 */
#include "landing/partymatch/GameBox.h"

#include "engine/anim/FeedbackPlayer.h"
#include "engine/core/GameObject.h"
#include "engine/physics2d/Rigidbody2D.h"
#include "landing/partymatch/GameBoxesBehaviour.h"
#include "landing/partymatch/GameSelectionIcon.h"

namespace Fizzmoor::Common {

void GameBox::SetupGameIcon(GameBoxesBehaviour& group, int32_t ind, const engine::Prefab* iconTemplate, bool isNew) {
    gameBoxesGroup = &group;
    if (!iconTemplate || !iconTemplate->build) {
        // Resetting to -1 matters when a box is set up again: an old index would otherwise report
        // a game on breaking.
        index = -1;
        return;
    }
    index = ind;
    engine::GameObject& icon = engine::Instantiate(*iconTemplate, gameParent ? gameParent.get() : &gameObject());
    if (auto* selection = icon.GetComponentInChildren<GameSelectionIcon>(true)) selection->isNew = isNew;
}

void GameBox::OnBroken() {
    // An empty box reports too, but the group drops -1, so breaking it does not end the pick.
    if (GameBoxesBehaviour* group = gameBoxesGroup.get()) group->OnBoxBroken(index);
    OnAnimatedBoxBroken();
}

void GameBox::OnAnimatedBoxBroken() {
    if (index != -1) {
        if (engine::FeedbackPlayer* feedback = showBoxContentFeedbacks.get()) feedback->PlayFeedbacks();
        return;
    }
    if (engine::GameObject* glow = discoGlow.get()) glow->SetActive(false);
    if (engine::FeedbackPlayer* feedback = showBoxNoContentFeedbacks.get()) feedback->PlayFeedbacks();
}

void GameBox::DisableCollision() {
    if (engine::Rigidbody2D* body = rigidbody2D.get()) body->SetSimulated(false);
}

void GameBox::LockY() {
    if (engine::Rigidbody2D* body = rigidbody2D.get()) body->SetConstraints(engine::RigidbodyConstraints2D::FreezeAll);
}

}  // namespace Fizzmoor::Common
