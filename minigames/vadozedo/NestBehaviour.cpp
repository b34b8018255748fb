/*
 * Moves a nest after its input node and turns contacts with junk into onCollidedWithAttacker. The
 * nest keeps no count of lives: the listener decides what a hit costs and answers through the
 * Signal methods and UpdatePercentageHealth. SignalDestroyed sets isDestroyed, after which
 * contacts and hit signals are dropped, though the object stays and still follows its node.
 */
#include "minigames/vadozedo/NestBehaviour.h"

#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/base/SmoothDamp.h"
#include "engine/core/GameObject.h"
#include "engine/physics2d/Collider2D.h"
#include "engine/physics2d/Collision2D.h"
#include "engine/physics2d/Physics2D.h"
#include "engine/time/Time.h"
#include "minigames/common/BoundaryDestructive.h"
#include "minigames/vadozedo/VadoZedoGameConfig.h"

namespace Fizzmoor::VadoZedo {

void NestBehaviour::SetConfig(const NestBehaviourConfig& newConfig) { config = newConfig; }

void NestBehaviour::SignalHit(engine::AudioSource* audioSource) {
    if (isDestroyed) return;
    for (const engine::Ref<engine::Animator>& animator : animators) {
        if (animator) animator->SetTrigger(kHit);
    }
    if (audioSource && gameConfig && gameConfig->nestHitSound) audioSource->PlayOneShot(gameConfig->nestHitSound);
}

void NestBehaviour::SignalDestroyed(engine::AudioSource* audioSource) {
    if (isDestroyed || !config) return;
    if (audioSource && gameConfig && gameConfig->nestDestroyedSound) audioSource->PlayOneShot(gameConfig->nestDestroyedSound);
    const int index = config->playerIndex;
    // Without a template for this player the sprite stays visible, but the nest still counts as
    // destroyed.
    if (gameConfig && index >= 0 && index < static_cast<int>(gameConfig->nestDestroyedAnimationTemplates.size()) &&
        gameConfig->nestDestroyedAnimationTemplates[static_cast<size_t>(index)]) {
        if (sprite) sprite->SetActive(false);
        engine::Instantiate(*gameConfig->nestDestroyedAnimationTemplates[static_cast<size_t>(index)], &gameObject());
    }
    isDestroyed = true;
}

void NestBehaviour::SignalOpponentHit() {
    for (const engine::Ref<engine::Animator>& animator : animators) {
        if (animator) animator->SetTrigger(kOpponentHit);
    }
}

void NestBehaviour::UpdatePercentageHealth(float health) {
    for (const engine::Ref<engine::Animator>& animator : animators) {
        if (animator) animator->SetFloat(kPercentageHealth, health);
    }
}

void NestBehaviour::OnFrame() {
    if (!config || !config->inputNodeGO) return;
    const glm::vec3 p = config->inputNodeGO->transform().position();
    const glm::vec3 current = transform().position();
    // yVelocity carries the smoothing's speed from frame to frame; resetting it between frames
    // would make the motion jerk.
    const float y = engine::SmoothDamp(current.y, p.y + config->offsetFromNode.y, yVelocity, dampingTimeWindow,
                                       engine::Time::deltaTime());
    transform().SetPosition({p.x + config->offsetFromNode.x, y, p.z + config->offsetFromNode.z});
}

void NestBehaviour::OnContactBegan2D(const engine::Collision2D& collision) {
    if (isDestroyed || !collision.collider || !collision.collider->enabled()) return;
    engine::GameObject& other = Fizzmoor::Common::BoundaryDestructive::ContactObject(*collision.collider);
    // Nests recognise each other by an equal tag. Ignoring the collider pair lets them overlap
    // without further contacts.
    if (&other != &gameObject() && other.tag() == gameObject().tag()) {
        if (collision.otherCollider) engine::Physics2D::IgnoreCollision(*collision.otherCollider, *collision.collider);
        return;
    }
    if (!other.CompareTag(kAttackerTag) && !collision.collider->gameObject().CompareTag(kAttackerTag)) return;
    // A second contact of the same piece now fails the enabled test above, so one piece costs one
    // life.
    collision.collider->SetEnabled(false);
    // The tag may sit on the contact object or on the collider's own object; whichever carries it
    // is removed, the contact object first.
    engine::Destroy(other.CompareTag(kAttackerTag) ? &other : &collision.collider->gameObject(), kSpentAttackerSeconds);
    if (config) onCollidedWithAttacker.Invoke(config->playerIndex, transform().position());
}

}  // namespace Fizzmoor::VadoZedo
