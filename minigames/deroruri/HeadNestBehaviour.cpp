/*
 * Decides which fish contacts count as head hits and runs the stun that follows. OnContactBegan2D
 * filters a contact, reports it, then starts effects and stun; OnFrame ends the stun once its time
 * is over. Both sides share stunnedStartTime, which is empty while no stun is recorded.
 */
#include "minigames/deroruri/HeadNestBehaviour.h"

#include "engine/anim/ParticleSystem.h"
#include "engine/async/Awaitables.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/physics2d/Collider2D.h"
#include "engine/physics2d/Collision2D.h"
#include "engine/physics2d/Physics2D.h"
#include "engine/time/Time.h"
#include "minigames/common/BoundaryDestructive.h"
#include "minigames/deroruri/DeroRuriGameConfig.h"
#include "minigames/deroruri/FishBehaviour.h"

namespace Fizzmoor::DeroRuri {

float HeadNestBehaviour::StunDuration() const {
    return gameConfig ? gameConfig->stunDuration : DeroRuriGameConfig{}.stunDuration;
}

bool HeadNestBehaviour::isStunned() const {
    // The end is exclusive: a 3 s stun begun at 10 s holds until just before 13 s, the same moment
    // from which OnFrame may clear it.
    return stunnedStartTime && engine::Time::time() < *stunnedStartTime + StunDuration();
}

void HeadNestBehaviour::OnContactBegan2D(const engine::Collision2D& collision) {
    if (!collision.collider || !collision.collider->enabled()) return;
    engine::GameObject& other = Fizzmoor::Common::BoundaryDestructive::ContactObject(*collision.collider);
    FishBehaviour* fish = other.GetComponent<FishBehaviour>();
    if (!fish) return;
    const int id = other.instanceId();
    // This check comes before the id is stored, so a fish turned away during a stun is not used up
    // and can still count later.
    if (alreadyCollidedFishIds.count(id) || !fish->CanAttackPlayerAtIndex(playerIndex) || isStunned()) return;
    const glm::vec2 point = collision.contacts.empty() ? glm::vec2(other.transform().position())
                                                       : collision.contacts.front().point;
    headHitByFish.Invoke(playerIndex, point);
    // From here on the physics lets this fish pass through the head instead of bouncing off it.
    if (collision.otherCollider) engine::Physics2D::IgnoreCollision(*collision.otherCollider, *collision.collider);
    alreadyCollidedFishIds.insert(id);
    if (headHitParticleSystem) {
        engine::GameObject& burst =
            engine::Instantiate(*headHitParticleSystem, *gameObject().scene(), glm::vec3(point, 0.0f));
        if (auto* particles = burst.GetComponentInChildren<engine::ParticleSystem>()) particles->Play();
        // The burst is not a child of the head, so it gets its own timed removal; Forget lets it
        // run without anyone awaiting it.
        DestroySceneObject(&burst, kHitEffectSeconds).Forget("HeadNestBehaviour.DestroySceneObject");
    }
    if (audioSource && hitSound) audioSource->PlayOneShot(hitSound);
    if (!stunnedStartTime) {
        stunnedStartTime = engine::Time::time();
        if (stunnedCircleParticleSystem) {
            // Made as a child of the head, so it moves along with it.
            stunnedCircleParticleSystemInstance = &engine::Instantiate(*stunnedCircleParticleSystem, &gameObject());
        }
    }
}

void HeadNestBehaviour::OnFrame() {
    // The stun ends with its effect; a stun without an effect object (none configured) ends too,
    // or the head would never count a hit again.
    if (!stunnedStartTime) return;
    if (engine::Time::time() - *stunnedStartTime < StunDuration()) return;
    // The effect may already be gone, in which case the Ref gives null and only the state is
    // cleared.
    if (engine::GameObject* effect = stunnedCircleParticleSystemInstance.get()) engine::Destroy(effect);
    stunnedCircleParticleSystemInstance = nullptr;
    stunnedStartTime.reset();
}

engine::Task<void> HeadNestBehaviour::DestroySceneObject(engine::Ref<engine::GameObject> go, double timeDelay) {
    co_await engine::Delay(timeDelay, destroyCancellationToken());
    // The object may have been destroyed during the wait, so the Ref is tested again after it.
    if (go && !go->IsDestroying()) engine::Destroy(go.get());
}

}  // namespace Fizzmoor::DeroRuri
