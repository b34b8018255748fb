/*
 * Turns contacts with hands into damage on a gem. An accepted contact raises a counter, which
 * picks the damage picture until it reaches the number of stage pictures; at that hit the gem
 * shows its broken picture, switches off its collider and reports the points of its kind. The kind
 * is an index into the shared configuration, looked up anew at each use, so config has to be set
 * before a kind or a damage picture is.
 */
#include "minigames/dirtydigger/InteractableBlock.h"

#include "engine/anim/FeedbackPlayer.h"
#include "engine/base/Log.h"
#include "engine/core/GameObject.h"
#include "engine/physics2d/Collider2D.h"
#include "engine/physics2d/Collision2D.h"
#include "engine/render/SpriteRenderer.h"
#include "gameruntime/definitions/CustomLabel.h"
#include "minigames/dirtydigger/DirtyDiggerGameConfig.h"

#include <fmt/format.h>

namespace Fizzmoor::DirtyDigger {

using Fizzmoor::Common::CustomLabel;

void InteractableBlock::OnCreated() { mCollider = GetComponent<engine::Collider2D>(); }

const InteractableBlockDefinition* InteractableBlock::BlockValue() const {
    if (!config || blockValueIndex < 0 || blockValueIndex >= static_cast<int>(config->interactableBlocks.size())) return nullptr;
    return &config->interactableBlocks[static_cast<size_t>(blockValueIndex)];
}

// The index is stored before it is checked. One outside the list therefore stays in place: the old
// picture remains, and a later break pays 0 points.
void InteractableBlock::SetBlockValueIndex(int index) {
    blockValueIndex = index;
    const InteractableBlockDefinition* kind = BlockValue();
    if (!kind) {
        engine::LogError(fmt::format("InteractableBlock: no kind {} on {}", index, gameObject().GetSceneObjectPath()));
        return;
    }
    if (engine::SpriteRenderer* renderer = spriteRenderer.get()) renderer->sprite = kind->sprite;
}

void InteractableBlock::SetDamageSprite(int index) {
    if (!config || index < 0 || index >= static_cast<int>(config->interactableBlockStages.size())) {
        engine::LogError(kStagesMissing);
        return;
    }
    if (engine::SpriteRenderer* renderer = stageRenderer.get()) renderer->sprite = config->interactableBlockStages[static_cast<size_t>(index)];
}

void InteractableBlock::OnContactBegan2D(const engine::Collision2D& collision) {
    if (blockValueIndex == 0 || transform().position().y < kMinimumHeight || !collision.gameObject) return;
    const CustomLabel* label = collision.gameObject->GetComponent<CustomLabel>();
    if (!label || !(label->HasLabel(CustomLabel::Key::LeftHand) || label->HasLabel(CustomLabel::Key::RightHand))) return;
    ++currentStageIndex;
    const glm::vec3 point = collision.contacts.empty() ? transform().position()
                                                       : glm::vec3(collision.contacts.front().point, 0.0f);
    // With three stage pictures, hits one and two show pictures 1 and 2, and hit three breaks the
    // gem. With no config or no pictures the count is 0, so the first hit breaks it.
    const int stages = config ? static_cast<int>(config->interactableBlockStages.size()) : 0;
    if (currentStageIndex < stages) {
        if (engine::FeedbackPlayer* feedback = blockHitFeedback.get()) feedback->PlayFeedbacks(point, 1.0f);
        SetDamageSprite(currentStageIndex);
        return;
    }
    if (engine::SpriteRenderer* renderer = spriteRenderer.get()) renderer->sprite = config ? config->brokenTintSprite : nullptr;
    if (engine::SpriteRenderer* stage = stageRenderer.get()) stage->SetEnabled(false);
    if (engine::FeedbackPlayer* feedback = blockDestroyedFeedback.get()) feedback->PlayFeedbacks(point, 1.0f);
    // Nothing above asks whether the gem is already broken, so the collider has to go off here to
    // keep later contacts from paying again.
    if (engine::Collider2D* own = mCollider.get()) own->SetEnabled(false);
    const InteractableBlockDefinition* kind = BlockValue();
    if (blockBroken) blockBroken(kind ? kind->pointValue : 0);
}

}  // namespace Fizzmoor::DirtyDigger
