#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace engine {
class Collider2D;
class FeedbackPlayer;
class SpriteRenderer;
}  // namespace engine

namespace Fizzmoor::DirtyDigger {

struct DirtyDiggerGameConfig;
struct InteractableBlockDefinition;

// A special block in a cave wall, of one kind of the configuration's interactable blocks. Hands
// (objects labelled RightHand or LeftHand) crack it stage by stage; the hit that reaches the
// number of stage pictures breaks it and reports its points. A block of kind 0, or one lying below
// kMinimumHeight, ignores hits. Main thread (2D contacts in the physics step).
class InteractableBlock : public engine::Component {
public:
    static constexpr const char* kStagesMissing = "Sprite stages not set";
    // World y below which hands cannot break a block.
    static constexpr float kMinimumHeight = 0.87f;

    std::shared_ptr<const DirtyDiggerGameConfig> config;
    // Shows the block's kind, then the broken picture.
    engine::Ref<engine::SpriteRenderer> spriteRenderer;
    // Shows the damage stage.
    engine::Ref<engine::SpriteRenderer> stageRenderer;
    engine::Ref<engine::FeedbackPlayer> blockHitFeedback;
    engine::Ref<engine::FeedbackPlayer> blockDestroyedFeedback;
    // Told the block's points when it breaks.
    std::function<void(int32_t)> blockBroken;
    // Taken from the block's object at creation.
    engine::Ref<engine::Collider2D> mCollider;
    int32_t currentStageIndex = 0;
    int32_t blockValueIndex = 0;

    // The block's kind in the configuration; null when the index is outside its list.
    const InteractableBlockDefinition* BlockValue() const;
    // Sets the kind and shows its picture.
    void SetBlockValueIndex(int index);
    // Shows damage stage `index`; logs kStagesMissing when there is no picture for it.
    void SetDamageSprite(int index);

    void OnCreated() override;
    void OnContactBegan2D(const engine::Collision2D& collision) override;
};

}  // namespace Fizzmoor::DirtyDigger
