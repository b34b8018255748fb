#pragma once

#include "buildingblocks/colliders/PlayerHammer.h"
#include "engine/async/Task.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

namespace engine {
class ParticleSystem;
}

namespace Fizzmoor::NailedIt {

// The two-hand hammer between a player's hands: it chases the midpoint of inputNode and
// secondInputNode, always may hit, and is shown 0.6 s after it is asked to appear (hidden at once,
// on the next frame). Main thread.
class MergedHammerBehaviour : public Fizzmoor::Common::PlayerHammer {
public:
    static constexpr double kAppearDelay = 0.6;

    engine::Ref<engine::GameObject> secondInputNode;
    engine::Ref<engine::ParticleSystem> appearParticleSystem;
    engine::Ref<engine::ParticleSystem> disappearParticleSystem;
    bool lastEnableShown = false;
    float maxYSinceLastHit = 0.0f;

    bool ShouldEnableTriggerEnter() override { return true; }
    float SignalHitAndGetMaxTravelDistance() override;
    void Toggle(bool enableShown);
    // Waits (at least to the next frame), then applies the latest requested visibility.
    engine::Task<void> DelayToggle(double timeDelay);

    void OnFrame() override;
};

}  // namespace Fizzmoor::NailedIt
