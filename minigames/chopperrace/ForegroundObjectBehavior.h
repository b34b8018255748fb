#pragma once

#include "engine/core/Component.h"
#include "engine/core/Prefab.h"
#include "engine/core/Ref.h"

#include <memory>

namespace engine {
class AudioClip;
class AudioSource;
class Collider2D;
}  // namespace engine

namespace Fizzmoor::Common {
class PartyGameCore;
}

namespace Fizzmoor::ChopperRace {

// An obstacle in the foreground: hidden until play begins; every contact that begins with it
// makes a burst at the first contact point and a hit sound at a random pitch. Main thread.
class ForegroundObjectBehavior : public engine::Component {
public:
    static constexpr const char* kCoreObjectName = "PartyGameCore";
    static constexpr float kHitVolume = 0.6f;
    // Seconds a hit burst lives.
    static constexpr double kHitEffectLifetime = 1.5;

    std::shared_ptr<engine::AudioClip> towerHitSfx;
    // A template with a particle emitter.
    engine::Prefab hitEffect;
    float hitEffectScale = 1.0f;
    engine::Ref<Common::PartyGameCore> gameCore;
    engine::Ref<engine::Collider2D> collider;
    engine::Ref<engine::AudioSource> audioSource;

    void OnStarted() override;
    void OnContactBegan2D(const engine::Collision2D& collision) override;

private:
    bool subscribed_ = false;
};

}  // namespace Fizzmoor::ChopperRace
