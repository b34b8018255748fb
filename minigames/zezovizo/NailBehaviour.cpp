/*
 * Filters hammer overlaps down to counted hits and moves a nail through its states. The collider
 * is off from creation until Show, and SetProgressComplete turns it off again. A counted hit plays
 * its effects and goes out through hitObserver; the nail's depth isn't changed here, so that is
 * left to whoever listens.
 */
#include "minigames/zezovizo/NailBehaviour.h"

#include "buildingblocks/colliders/PlayerHammer.h"
#include "engine/anim/Animator.h"
#include "engine/anim/ParticleSystem.h"
#include "engine/physics2d/Collider2D.h"
#include "engine/time/Time.h"

namespace Fizzmoor::NailedIt {

void NailBehaviour::OnCreated() {
    mCollider = GetComponent<engine::Collider2D>();
    if (mCollider) mCollider->SetEnabled(false);
}

void NailBehaviour::OnOverlapBegan2D(engine::Collider2D& other) {
    if (!other.enabled() || state != State::Shown || !config) return;
    auto* hammer = other.gameObject().GetComponent<Fizzmoor::Common::PlayerHammer>();
    if (!hammer || !hammer->ShouldEnableTriggerEnter()) return;
    // Downward velocity is negative, so a greater value means too slow. With the default of -0.54,
    // a hammer at -0.3 is ignored, while -0.54 and -0.8 count.
    if (hammer->velocityY() > config->minimumNegativeYVelocityForHit) return;
    const double now = engine::Time::time();
    // The time is empty until the first counted hit, which therefore has no cooldown. Rejected
    // touches don't renew it.
    if (lastHitTime && now - *lastHitTime < config->nailHitCooldown) return;
    // Must come after all the filters, because the call resets the hammer's peak; a rejected touch
    // would otherwise shorten the swing measured for the next hit.
    const float maxY = hammer->SignalHitAndGetMaxTravelDistance();
    lastHitTime = now;
    // A peak of 1.5 over a nail top at 0.9 reports 0.6.
    HandleTargetHit(other.gameObject(), maxY - GetColliderTopCenter().y);
}

void NailBehaviour::HandleTargetHit(engine::GameObject&, float yTravelled) {
    if (engine::ParticleSystem* effect = hitEffect.get()) effect->Play();
    for (const auto& animator : animators) {
        if (animator) animator->SetTrigger("hit");
    }
    hitObserver.Invoke(yTravelled);
}

void NailBehaviour::Show() {
    state = State::Shown;
    if (engine::GameObject* picture = image.get()) picture->SetActive(true);
    if (mCollider) mCollider->SetEnabled(true);
}

// A nail driven in keeps its picture on show, while one pushed out is hidden. Both stop taking
// hits, through the state as well as the collider.
void NailBehaviour::SetProgressComplete(bool isHammeredIn) {
    isComplete = true;
    state = isHammeredIn ? State::Hammered : State::GrownTooHigh;
    if (mCollider) mCollider->SetEnabled(false);
    if (isHammeredIn) {
        if (engine::ParticleSystem* effect = hammeredEffect.get()) effect->Play();
    } else {
        if (engine::ParticleSystem* effect = grownTooHighEffect.get()) effect->Play();
        if (engine::GameObject* picture = image.get()) picture->SetActive(false);
    }
}

glm::vec3 NailBehaviour::GetColliderTopCenter() const {
    if (!mCollider) return transform().position();
    const auto bounds = mCollider->bounds();
    return {bounds.center.x, bounds.max().y, 0.0f};
}

}  // namespace Fizzmoor::NailedIt
