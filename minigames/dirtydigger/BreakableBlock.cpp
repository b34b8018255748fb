/*
 * Turns the landings of diggers into damage on a block. OnContactBegan3D drops contacts that do
 * not count, moves the stage on by one, and then either reports the hit and shows the next picture
 * through SetSprite, or reports the break and switches the block off for good. With three pictures
 * the first two hits show stages 1 and 2 and the third breaks it; without a config the first hit
 * does.
 */
#include "minigames/dirtydigger/BreakableBlock.h"

#include "engine/base/Log.h"
#include "engine/core/GameObject.h"
#include "engine/physics3d/Collider3D.h"
#include "engine/physics3d/Collision3D.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/time/Time.h"
#include "minigames/dirtydigger/DirtyDiggerGameConfig.h"

namespace Fizzmoor::DirtyDigger {

void BreakableBlock::OnCreated() {
    spriteRenderer = GetComponent<engine::SpriteRenderer>();
    blockCollider = GetComponent<engine::Collider3D>();
}

void BreakableBlock::SetSprite(int index) {
    engine::SpriteRenderer* renderer = spriteRenderer.get();
    // A missing picture leaves the present one showing.
    if (!config || index < 0 || index >= static_cast<int>(config->stages.size()) || !config->stages[static_cast<size_t>(index)]) {
        engine::LogError(kStagesMissing);
        return;
    }
    if (renderer) renderer->sprite = config->stages[static_cast<size_t>(index)];
}

void BreakableBlock::OnContactBegan3D(const engine::Collision3D& collision) {
    if (broken_ || !collision.gameObject) return;
    if (!collision.gameObject->CompareTag("Player1") && !collision.gameObject->CompareTag("Player2")) return;
    const double now = engine::Time::time();
    const float cooldown = config ? config->jumpCooldown : 0.0f;
    // Ignored contacts do not renew lastHitTime, so the wait runs from the last hit that counted.
    if (lastHitTime && now - *lastHitTime < cooldown) return;
    ++currentStageIndex;
    lastHitTime = now;
    engine::Collider3D* own = blockCollider.get();
    const int stages = config ? static_cast<int>(config->stages.size()) : 0;
    if (currentStageIndex < stages) {
        if (blockHit) blockHit(own ? own->bounds().max().y : transform().position().y);
        SetSprite(currentStageIndex);
        return;
    }
    // Set before the callback, so a contact arriving during it is ignored.
    broken_ = true;
    if (blockBroken) blockBroken(own ? own->bounds().center : transform().position());
    if (own) own->SetEnabled(false);
    if (engine::SpriteRenderer* renderer = spriteRenderer.get()) renderer->SetEnabled(false);
}

}  // namespace Fizzmoor::DirtyDigger
