#pragma once

#include "buildingblocks/colliders/PlayerHammer.h"
#include "engine/reactive/Event.h"
#include "minigames/zezovizo/NailedItGameConfig.h"

#include <memory>
#include <optional>

namespace Fizzmoor::NailedIt {

// A one-hand hammer: a hand collider that also watches the player's other hand (the object with
// the same tag). Hands that overlap long enough while moving alike raise onBeginMerge; hands that
// move apart in speed or place raise onCancelMerge. Main thread.
class SingleHammerBehaviour : public Fizzmoor::Common::PlayerHammer {
public:
    enum class State { Single = 0, WaitingForThresholdToMerge = 1, Merged = 2, WaitingForThresholdToUnmerge = 3 };

    std::shared_ptr<const NailedItGameConfig> config;
    engine::Event<> onBeginMerge;
    engine::Event<> onCancelMerge;
    State state = State::Single;
    std::optional<double> beginTriggerStayTime;
    std::optional<double> beginTriggerExitTime;
    // Highest y reached since the last hit; the measure starts at 0.
    float maxYSinceLastHit = 0.0f;

    bool ShouldEnableTriggerEnter() override;
    float SignalHitAndGetMaxTravelDistance() override;
    // Shows or hides the hammer's picture only.
    void Toggle(bool enableShown);
    void CancelPendingMerge();

    void OnPhysicsStep() override;
    void OnOverlapStay2D(engine::Collider2D& other) override;
    void OnOverlapEnded2D(engine::Collider2D& other) override;

private:
    bool IsOtherHand(engine::Collider2D& other) const;
};

}  // namespace Fizzmoor::NailedIt
