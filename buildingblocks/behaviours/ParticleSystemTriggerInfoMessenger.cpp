/*
 * Clears empty trigger slots once at the start, then turns entering particles into calls on
 * receivers. Three particles entering one collider in the same step give three calls.
 */
#include "buildingblocks/behaviours/ParticleSystemTriggerInfoMessenger.h"

#include "buildingblocks/behaviours/ParticleSystemTriggerInfoReceiver.h"
#include "engine/anim/ParticleSystemPhysics.h"
#include "engine/core/GameObject.h"
#include "engine/physics2d/Collider2D.h"

namespace Fizzmoor::Common {

void ParticleSystemTriggerInfoMessenger::OnStarted() {
    ps = engine::Ref<engine::ParticleSystem>(GetComponent<engine::ParticleSystem>());
    if (!ps) return;
    // Runs downwards so that a removal does not shift the slots still to be checked.
    for (int i = ps->trigger.colliderCount() - 1; i >= 0; --i) {
        if (!ps->trigger.GetCollider(i)) ps->trigger.RemoveCollider(i);
    }
}

void ParticleSystemTriggerInfoMessenger::OnParticleOverlap() {
    if (!ps) return;
    engine::ParticleTriggerColliderData data;
    const int count = ps->GetTriggerParticles(engine::ParticleSystemTriggerEventType::Enter, enter, &data);
    for (int i = 0; i < count; ++i) {
        // The first index is the particle, the second its collider, so a particle that entered two
        // at once reports to one.
        engine::Collider2D* collider = data.GetCollider(i, 0);
        if (!collider) continue;
        if (auto* receiver = collider->gameObject().GetComponent<ParticleSystemTriggerInfoReceiver>()) {
            receiver->ParticleEnter(gameObject());
        }
    }
}

}  // namespace Fizzmoor::Common
