/*
 * Keeps an obstacle inactive until the game state becomes Playing, then answers contacts with a
 * particle burst and a randomly pitched hit sound. OnStarted caches the audio source and
 * subscribes to the core's state, and the subscription is what shows the object. OnContactBegan2D
 * then works from that cached source and the hitEffect template, leaving out whichever of the two
 * is not set.
 */
#include "minigames/chopperrace/ForegroundObjectBehavior.h"

#include "engine/anim/ParticleSystem.h"
#include "engine/audio/AudioSource.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/physics2d/Collider2D.h"
#include "engine/physics2d/Collision2D.h"
#include "gameruntime/core/PartyGameCore.h"

#include <fmt/format.h>

namespace Fizzmoor::ChopperRace {

using Fizzmoor::Common::GameState;

void ForegroundObjectBehavior::OnStarted() {
    // Started once only: hiding the object does not start it again.
    if (subscribed_) return;
    // Set before the core lookup, so a start that finds no core is not tried again.
    subscribed_ = true;
    gameObject().SetActive(false);
    collider = GetComponent<engine::Collider2D>();
    audioSource = GetComponent<engine::AudioSource>();
    engine::GameObject* coreObject = engine::GameObject::Find(kCoreObjectName);
    gameCore = coreObject ? coreObject->GetComponent<Common::PartyGameCore>() : nullptr;
    if (!gameCore) {
        engine::LogError(fmt::format("ForegroundObjectBehavior '{}': no \"{}\" in the scene; the obstacle stays hidden", name(), kCoreObjectName));
        return;
    }
    // The callback holds a Ref to the object and tests it, because the state may change after the
    // object is destroyed.
    engine::Ref<engine::GameObject> self(&gameObject());
    gameCore->state.Subscribe([self](const GameState& state) {
        // Other states are ignored, so the obstacle stays visible once play has ended.
        if (state == GameState::Playing && self) self->SetActive(true);
    }).AddTo(destroyCancellationToken());
}

void ForegroundObjectBehavior::OnContactBegan2D(const engine::Collision2D& collision) {
    if (collision.contacts.empty()) return;
    const glm::vec2 point = collision.contacts.front().point;
    if (hitEffect.build) {
        engine::GameObject& effect = engine::Instantiate(hitEffect, *gameObject().scene(), glm::vec3(point, 0.0f));
        // A depth scale of 0 would leave the effect's children without an inverse; 1 draws the same.
        effect.transform().SetLocalScale({hitEffectScale, hitEffectScale, 1.0f});
        if (auto* particles = effect.GetComponent<engine::ParticleSystem>()) particles->Play();
        // Bursts would otherwise pile up for the rest of the scene.
        engine::Destroy(&effect, kHitEffectLifetime);
    }
    if (audioSource) {
        // The pitch belongs to the source, so it is drawn before the clip is played.
        audioSource->SetPitch(engine::Random::Range(0.5f, 2.0f));
        if (towerHitSfx) audioSource->PlayOneShot(towerHitSfx, kHitVolume);
    }
}

}  // namespace Fizzmoor::ChopperRace
