#pragma once

#include "engine/async/Task.h"
#include "engine/core/Component.h"
#include "engine/core/Prefab.h"
#include "engine/core/Ref.h"
#include "engine/reactive/Event.h"

#include <glm/vec2.hpp>

#include <memory>
#include <optional>
#include <set>

namespace engine {
class AudioClip;
class AudioSource;
class GameObject;
}  // namespace engine

namespace Fizzmoor::DeroRuri {

struct DeroRuriGameConfig;

// A player's head target: a slapped fish flung at this player counts once per fish, unless the
// head is stunned; a counted hit shows a burst at the point, plays the hit sound and, when no stun
// runs, starts one of stunDuration seconds with its effect around the head. Main thread.
class HeadNestBehaviour : public engine::Component {
public:
    static constexpr double kHitEffectSeconds = 0.5;

    // (player index, contact point).
    engine::Event<int, glm::vec2> headHitByFish;
    int playerIndex = 0;
    std::shared_ptr<const DeroRuriGameConfig> gameConfig;
    std::optional<engine::Prefab> stunnedCircleParticleSystem;
    std::optional<engine::Prefab> headHitParticleSystem;
    engine::Ref<engine::AudioSource> audioSource;
    std::shared_ptr<engine::AudioClip> hitSound;
    std::optional<double> stunnedStartTime;
    std::set<int> alreadyCollidedFishIds;
    engine::Ref<engine::GameObject> stunnedCircleParticleSystemInstance;

    bool isStunned() const;
    float StunDuration() const;
    void OnContactBegan2D(const engine::Collision2D& collision) override;
    void OnFrame() override;
    engine::Task<void> DestroySceneObject(engine::Ref<engine::GameObject> go, double timeDelay);
};

}  // namespace Fizzmoor::DeroRuri
