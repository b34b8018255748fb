/*
 * Turns physics contacts into damage on an ice block and keeps its label and picture in step. A
 * contact passes the state and label checks, is graded by its impulse, takes off hit points and is
 * then reported to the observers. A new block starts out Disabled, so SetState must make it Normal
 * before contacts count.
 */
#include "minigames/deduvuveda/IceBlock.h"

#include "engine/anim/ParticleSystem.h"
#include "engine/core/GameObject.h"
#include "engine/physics2d/Collider2D.h"
#include "engine/physics2d/Collision2D.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextRenderer.h"
#include "minigames/deduvuveda/RezOzovidaGameConfig.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace Fizzmoor::RezOzovida {

using Fizzmoor::Common::CustomLabel;

void IceBlock::OnContactBegan2D(const engine::Collision2D& collision) {
    if (!isActive || state_ == State::Disabled) return;
    if (!collision.collider) return;
    const CustomLabel* other = collision.collider->gameObject().GetComponent<CustomLabel>();
    if (other && other->HasLabel(playerKey)) HandleTargetHit(collision);
}

void IceBlock::HandleTargetHit(const engine::Collision2D& collision) {
    if (collision.contacts.empty()) return;
    const float impulse = collision.contacts.front().normalImpulse;
    // Without a config the thresholds come from a default-constructed one.
    const float high = config ? config->highDamageThreshold : RezOzovidaGameConfig{}.highDamageThreshold;
    const float low = config ? config->lowDamageThreshold : RezOzovidaGameConfig{}.lowDamageThreshold;
    int32_t damage = 0;
    if (impulse > high) {
        damage = 2;
    } else if (impulse > low) {
        damage = 1;
    } else {
        return;
    }
    if (hitEffect) hitEffect->Play();
    // A hit of 2 on a block with 1 hit point left counts and is reported as 1.
    const int32_t amount = std::min(damage, hitPoints_);
    const int32_t remaining = DecrementHitPoints(amount);
    // Reported last, so observers find the block already updated. Reaching 0 does not remove it
    // here; that takes a call to RemoveTarget.
    targetHitObserver.Invoke(amount, playerIndex, &gameObject(), remaining);
}

int32_t IceBlock::DecrementHitPoints(int32_t amount) {
    hitPoints_ -= amount;
    if (label) label->text = fmt::format("{}", hitPoints_);
    UpdateIceImage();
    return hitPoints_;
}

int IceBlock::ImageIndexFor(int32_t hitPoints, int32_t maxHitPoints, int imageCount) {
    // No pictures or no hit points to divide by: nothing to choose.
    if (imageCount <= 0 || maxHitPoints <= 0) return -1;
    // With 5 hit points and 3 pictures, 5 left gives 0.2 x 2 = 0.4 and picture 0, 3 left gives 1.2
    // and picture 1, and 1 left gives picture 2. With 6 pictures, 0 left gives 1.2 x 5 = 6, past
    // the list, hence -1.
    const float share = static_cast<float>(hitPoints - 1) / static_cast<float>(maxHitPoints);
    const float index = std::nearbyint((1.0f - share) * static_cast<float>(imageCount - 1));
    if (index < 0.0f || index >= static_cast<float>(imageCount)) return -1;
    return static_cast<int>(index);
}

void IceBlock::UpdateIceImage() {
    const int index = ImageIndexFor(hitPoints_, maxHitPoints, static_cast<int>(iceImages.size()));
    if (index < 0 || !iceImage) return;
    iceImage->sprite = iceImages[static_cast<size_t>(index)];
}

void IceBlock::SetHitPoints(int32_t hp) {
    maxHitPoints = hp;
    hitPoints_ = hp;
    UpdateIceImage();
}

void IceBlock::SetImages(std::vector<std::shared_ptr<engine::Sprite>> images) {
    iceImages = std::move(images);
    UpdateIceImage();
}

void IceBlock::RemoveTarget() {
    // Cleared first, because the object lives on until the end of the frame and further contacts
    // must be ignored.
    isActive = false;
    DestroyObject();
}

void IceBlock::DestroyObject() { engine::Destroy(&gameObject()); }

}  // namespace Fizzmoor::RezOzovida
