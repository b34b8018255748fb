#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/reactive/Event.h"
#include "minigames/zezovizo/NailedItGameConfig.h"

#include <glm/vec3.hpp>

#include <memory>
#include <optional>
#include <vector>

namespace engine {
class Animator;
class Collider2D;
class ParticleSystem;
}  // namespace engine

namespace Fizzmoor::NailedIt {

// One nail of a player's row, with a 2D trigger collider: it takes a hit from a hammer coming down
// fast enough, at most once per cooldown, and reports how far the hammer swung down onto it.
// Main thread.
class NailBehaviour : public engine::Component {
public:
    enum class State { Preparing = 0, Shown = 1, Hammered = 2, GrownTooHigh = 3 };

    std::shared_ptr<const NailedItGameConfig> config;
    engine::Ref<engine::GameObject> image;
    engine::Ref<engine::ParticleSystem> hitEffect;
    engine::Ref<engine::ParticleSystem> hammeredEffect;
    engine::Ref<engine::ParticleSystem> grownTooHighEffect;
    // Each gets the trigger "hit" on every counted hit.
    std::vector<engine::Ref<engine::Animator>> animators;
    // A counted hit, with the height the hammer fell from above the nail's top.
    engine::Event<float> hitObserver;
    // Signed depth in hits: 0 in the middle, + driven in, - pushed out.
    int positionY = 0;
    State state = State::Preparing;
    engine::Collider2D* mCollider = nullptr;
    std::optional<double> lastHitTime;
    bool isComplete = false;

    void OnCreated() override;
    void OnOverlapBegan2D(engine::Collider2D& other) override;
    void HandleTargetHit(engine::GameObject& other, float yTravelled);
    void Show();
    void SetProgressComplete(bool isHammeredIn);
    // (bounds centre x, bounds top y, 0) of the collider.
    glm::vec3 GetColliderTopCenter() const;
    bool IsComplete() const { return isComplete; }
};

}  // namespace Fizzmoor::NailedIt
